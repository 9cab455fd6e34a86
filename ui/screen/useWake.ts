// The wake channel of the main screen: open while the wake word is on and the Core connected,
// rebuilt when the key or an address changes, handing each wake to the conversation.
import { useEffect, useMemo, useState } from 'preact/hooks';
import { errorText } from '../foundation/errorText';
import type { Settings } from '../foundation/settings';
import { reportMicLevel } from '../voice/level';
import type { MainScreenApp } from './mainScreenApp';

/** Gives the wake status text for the wake pill. */
export function useWake(app: MainScreenApp, settings: Settings, connected: boolean): string {
  const [wakeStatus, setWakeStatus] = useState('');
  const [voice, setVoice] = useState(app.voice.current);
  const { wakeWord, apiKey, bridgeUrl, baseUrl } = settings;
  const wanted = wakeWord && connected;

  // The microphone's code is asked for as soon as the channel is wanted.
  useEffect(() => {
    if (voice || !wanted) return;
    let live = true;
    app.voice.get().then(
      (code) => live && setVoice(() => code),
      (error: unknown) => live && setWakeStatus(`wake: ${errorText(error)}`),
    );
    return () => {
      live = false;
    };
  }, [app.voice, voice, wanted]);

  const handleWake = useMemo(() => voice?.createScreenWakeHandler(app), [app, voice]);

  // `micId` is left out on purpose: choosing a microphone does not drop a listening channel; the
  // next reopen reads the current settings and picks the new one up.
  useEffect(() => {
    if (!voice || !handleWake) return;
    return voice.startWakeEffect(
      { wakeWord, connected },
      {
        open: (onWake, onStatus) => voice.openWakeChannel(app.conversation.snapshot().settings, onWake, onStatus, reportMicLevel),
        onWake: (channel, command) => void handleWake(channel, command),
        setWakeStatus,
      },
    );
  }, [wakeWord, apiKey, bridgeUrl, baseUrl, connected, app.conversation, voice, handleWake]);
  return wakeStatus;
}
