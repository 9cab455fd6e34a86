import { describe, expect, it, vi } from 'vitest';
import { createHostDeviceChoice } from './hostDevice';

const HOST_DEVICES = [{ id: '' }, { id: 'alsa_input.usb-headset.mono-fallback' }];
const BROWSER_ID = '9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08';

describe('the host microphone for a saved choice', () => {
  it.each([
    ['the system default', '', '', 0, false],
    ["the browser's default", 'default', '', 0, false],
    ['a microphone of the host', 'alsa_input.usb-headset.mono-fallback', 'alsa_input.usb-headset.mono-fallback', 1, false],
    ['a browser device id', BROWSER_ID, '', 1, true],
  ])('%s', async (_case, micId, opened, listings, told) => {
    const list = vi.fn(async () => HOST_DEVICES);
    const log = vi.fn();
    const choose = createHostDeviceChoice(list, log);
    // A second press asks the host no more and says nothing more.
    expect([await choose(micId), await choose(micId)]).toEqual([opened, opened]);
    expect(list).toHaveBeenCalledTimes(listings);
    expect(log).toHaveBeenCalledTimes(told ? 1 : 0);
    if (told) expect(log.mock.calls[0][0]).toMatch(/not one of this computer's microphones.*system default/);
  });

  it('leaves the name as it is when the host cannot list its microphones, and asks again next time', async () => {
    const list = vi.fn().mockRejectedValueOnce(new Error('busy')).mockResolvedValueOnce(HOST_DEVICES);
    const choose = createHostDeviceChoice(list, vi.fn());
    expect(await choose(BROWSER_ID)).toBe(BROWSER_ID);
    expect(await choose(BROWSER_ID)).toBe('');
  });
});
