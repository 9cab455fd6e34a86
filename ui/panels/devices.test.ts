import { describe, expect, it } from 'vitest';
import { listAudioDevices } from './devices';

const device = (kind: MediaDeviceKind, deviceId: string, label: string) => ({ kind, deviceId, label }) as MediaDeviceInfo;
const media = {
  enumerateDevices: async () => [
    device('audioinput', 'default', 'Default'),
    device('audioinput', 'a1b2', ''),
    device('audiooutput', 'c3d4', 'Speakers'),
  ],
};

describe('listAudioDevices', () => {
  it('names the microphones as the host opens them where it captures, the speakers as the page plays', async () => {
    const host = async () => [
      { id: '', label: 'System default' },
      { id: 'alsa_input.usb-mic', label: 'USB Microphone' },
    ];
    expect(await listAudioDevices(media, host)).toEqual({
      microphones: [
        { id: '', label: 'System default' },
        { id: 'alsa_input.usb-mic', label: 'USB Microphone' },
      ],
      speakers: [{ id: 'c3d4', label: 'Speakers' }],
    });
  });

  it("takes the page's microphones in a plain browser, numbering withheld labels", async () => {
    expect((await listAudioDevices(media, undefined)).microphones).toEqual([
      { id: 'default', label: 'Default' },
      { id: 'a1b2', label: 'Microphone 2' },
    ]);
  });
});
