// Runs inside the page of the test flavour, started twice on one home folder: the first start
// enters the key in the connection sheet and saves it; the next start must connect with it at
// once. Prints "ok NAME" / "not-ok NAME DETAIL" lines and "snap NAME" like real_window_probe.js.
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
  };

  try {
    const { url, key } = window.kestoProbeStandin;
    if (localStorage.getItem('kesto.probe') === 'key-saved') await nextStart(key);
    else await firstStart(url, key);
    await sleep(800);
  } catch (error) {
    check('no-exception', false, String(error && error.stack || error));
  }
  say('quit');
})();
