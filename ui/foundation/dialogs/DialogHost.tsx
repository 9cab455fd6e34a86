import { useEffect, useState } from 'preact/hooks';
import { onDemandPart, WithPart } from '../onDemand';
import { dialogService, type DialogRequest, type DialogService } from './dialogService';

/** The box's code; a request shown before it arrives waits for it. */
export const dialogBox = onDemandPart(() => import('./DialogBox'));

/** Placed once by the main screen; draws the dialog request on screen above everything else. */
export function DialogHost({ service = dialogService }: { service?: DialogService }) {
  const [request, setRequest] = useState<DialogRequest | null>(null);

  useEffect(() => {
    const unsubscribe = service.subscribe(() => setRequest(service.current()));
    const detach = service.attachHost();
    setRequest(service.current());
    return () => {
      unsubscribe();
      detach();
    };
  }, [service]);

  if (!request) return null;
  // Keyed by request so that a new request starts with its own input text.
  return (
    <WithPart part={dialogBox}>
      {({ DialogBox }) => <DialogBox key={request.id} request={request} onAnswer={service.answer} />}
    </WithPart>
  );
}
