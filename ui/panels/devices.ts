import { invokeHost } from '../foundation/host';

export interface AudioDevice {
  id: string;
  label: string;
}

export interface AudioDevices {
  microphones: AudioDevice[];
  speakers: AudioDevice[];
}

type DeviceLister = Pick<MediaDevices, 'enumerateDevices'>;

/** The microphones the host captures from, where it captures (the window); the default first. */
export type HostMicrophones = () => Promise<AudioDevice[]>;

const hostMicrophones: HostMicrophones | undefined =
  typeof window !== 'undefined' && window.kestoHost ? () => invokeHost<AudioDevice[]>('mic_devices') : undefined;

/**
 * Audio inputs and outputs; labels the system withholds (before mic permission) get a numbered
 * name. Where the host captures the microphone, its list names the microphones, as it opens them.
 */
export async function listAudioDevices(
  media: DeviceLister | undefined,
  host: HostMicrophones | undefined = hostMicrophones,
): Promise<AudioDevices> {
  if (!media?.enumerateDevices) throw new Error('device listing is not available');
  // A host without a capture of its own refuses the list; the page's microphones serve there.
  const [all, fromHost] = await Promise.all([media.enumerateDevices(), host?.().catch(() => undefined)]);
  return {
    microphones: fromHost ?? ofKind(all, 'audioinput', 'Microphone'),
    speakers: ofKind(all, 'audiooutput', 'Speaker'),
  };
}

function ofKind(all: MediaDeviceInfo[], kind: MediaDeviceKind, fallbackName: string): AudioDevice[] {
  return all
    .filter((device) => device.kind === kind)
    .map((device, index) => ({ id: device.deviceId, label: device.label || `${fallbackName} ${index + 1}` }));
}

/** The microphones a user can pick, leaving out the system's own default entry. */
export function selectableMicrophones(microphones: readonly AudioDevice[]): AudioDevice[] {
  return microphones.filter((device) => device.id !== '' && device.id !== 'default');
}

/** "System default", with the count of devices found (the system's default entry included). */
export function systemDefaultLabel(found: number): string {
  return found > 0 ? `System default · ${found} available` : 'System default';
}
