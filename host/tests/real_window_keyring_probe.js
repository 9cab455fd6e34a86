// Runs inside the page of the test flavour, started four times on one home folder: the first start
// enters the key in the connection sheet and saves it; the next start must connect with it at
// once; a start with the keyring locked opens without the key and saves a switch; the start after
// the keyring is unlocked again connects with the key. Prints "ok NAME" / "not-ok NAME DETAIL" lines and "snap NAME" like real_window_probe.js.
// The test script defines window.kestoProbeStandin ({url, key}) before it.
(async () => {
  const { say, check, sleep, snap, text, waitFor } = window.kestoProbeKit;
  const stored = () => localStorage.getItem('kesto.settings.v1') ?? '';
  const keyring = () => window.kestoHost.invoke('secret_get').catch((error) => `failed: ${error}`);
  const sheet = () => document.querySelector('[aria-label="Connection to the Core"]');

  const fill = (label, value) => {
    const input = [...document.querySelectorAll('label')].find((l) => l.textContent.trim().startsWith(label))?.querySelector('input');
    input.value = value;
    input.dispatchEvent(new Event('input', { bubbles: true }));
  };

  const firstStart = async (url, key) => {
    check('sheet-shown', await waitFor(() => sheet() !== null), text().slice(0, 160));
    fill('Bridge address', url);
    fill('API key', key);
    await snap('keyring-sheet');
    document.querySelector('.sheet-primary')?.click();
    check('key-in-keyring', await waitFor(async () => (await keyring()) === key), String(await keyring()).length);
    check('stored-without-key', stored() !== '' && !stored().includes(key) && !stored().includes('apiKey'), stored());
    check('connected', await waitFor(() => text().includes('● CORE')), text().slice(0, 160));
    localStorage.setItem('kesto.probe', 'key-saved');
  };

  const nextStart = async (key) => {
    check('connected-after-restart', await waitFor(() => text().includes('● CORE')), text().slice(0, 160));
    check('no-sheet-after-restart', sheet() === null);
    check('still-stored-without-key', !stored().includes(key), stored());
    document.querySelector('.rail [aria-label="Settings"]')?.click();
    check('settings-open', await waitFor(() => document.querySelector('.settings-page') !== null));
    check('no-storage-notice', !text().includes("Key kept in this app's storage"), text().slice(0, 300));
    const masked = [...document.querySelectorAll('.settings-field')].find((f) => f.textContent.includes('API key'))?.querySelector('input');
    check('key-masked', masked?.type === 'password' && masked.value === key, masked?.type);
    await snap('keyring-settings');
    localStorage.setItem('kesto.probe', 'keyring-checked');
  };

  const lockedStart = async () => {
    check('main-screen-without-sheet', await waitFor(() => document.querySelector('.main-screen') !== null) && sheet() === null,
      text().slice(0, 160));
    document.querySelector('.rail [aria-label="Settings"]')?.click();
    const line = () => document.querySelector('.settings-key-waiting')?.textContent ?? '';
    check('key-not-yet-available', await waitFor(() => line().startsWith('Key not yet available: Unlocking the system keyring was declined')),
      line());
    await snap('keyring-locked-settings');
    [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'VOICE')?.click();
    await sleep(300);
    const before = stored();
    document.querySelector('[role="switch"][aria-label="Speak replies aloud"]')?.click();
    check('saved-while-locked', await waitFor(() => stored() !== before) && !stored().includes('apiKey'), stored());
    localStorage.setItem('kesto.probe', 'locked-seen');
  };

  try {
    const { url, key } = window.kestoProbeStandin;
    const stage = localStorage.getItem('kesto.probe');
    if (stage === 'key-saved') await nextStart(key);
    else if (stage === 'keyring-checked') await lockedStart();
    else if (stage === 'locked-seen') await nextStart(key);
    else await firstStart(url, key);
    await sleep(800);
  } catch (error) {
    check('no-exception', false, String(error && error.stack || error));
  }
  say('quit');
})();
