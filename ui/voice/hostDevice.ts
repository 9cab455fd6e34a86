// The microphone the host opens for the one saved in Settings. A choice saved in a browser names a
// device by the browser's own id, which the host's sound server does not know; the host then
// records from the system default and says so once, rather than failing at every press.

export interface HostMicrophoneEntry {
  id: string;
}

/** The browser's name for the system default. */
const BROWSER_DEFAULT = 'default';

/** Resolves a saved microphone id to the host's device name ('' for the system default). */
export function createHostDeviceChoice(
  listDevices: () => Promise<HostMicrophoneEntry[]>,
  log: (text: string) => void = console.warn,
): (micId: string) => Promise<string> {
  const resolved = new Map<string, string>();
  return async (micId) => {
    if (micId === '' || micId === BROWSER_DEFAULT) return '';
    const known = resolved.get(micId);
    if (known !== undefined) return known;
    // Without the list, opening tells what is wrong with the name.
    const devices = await listDevices().catch(() => undefined);
    if (!devices) return micId;
    const device = devices.some((entry) => entry.id === micId) ? micId : '';
    if (device === '')
      log(`Microphone: "${micId}" is not one of this computer's microphones (a choice saved in a browser?); recording from the system default until another is chosen in Settings`);
    resolved.set(micId, device);
    return device;
  };
}
