// Runs inside the page of the test flavour on every load, after a line `const recoveryTest =
// {standin, key}`: points the settings at the stand-in, then tells the test script what the load
// shows: "shown main fresh" or "shown main restarted" once the main screen is connected (the
// second when it says it was restarted), or "shown recovery" for the plain page, whose Reload
// button it then presses. The script ends the page's process in between.
(async () => {
  const { say, check, sleep, snap, text, waitFor, useStandin } = window.kestoProbeKit;
  const { standin, key } = recoveryTest;
  try {
    const plain = document.querySelector('.kesto-recovery');
    if (plain) {
      check('recovery-page-says-why', plain.textContent.includes('twice within half a minute'), plain.textContent);
      await snap('recovery-page');
      say('shown recovery');
      await sleep(500);
      [...plain.querySelectorAll('button')].find((button) => button.textContent === 'Reload')?.click();
      return;
    }
    if (useStandin(standin, key)) return;
    // The notice may come and go (it stays some seconds) before the connection is there.
    const restarted = () => text().includes('The window had stopped and was restarted');
    let notice = restarted();
    const watch = new MutationObserver(() => {
      notice ||= restarted();
    });
    watch.observe(document.body, { childList: true, subtree: true, characterData: true });
    const connected = await waitFor(() => text().includes('● CORE'), 30000);
    check('main-screen-connected', connected, text().slice(0, 160));
    await waitFor(() => notice, 3000);
    watch.disconnect();
    if (restarted()) await snap('restarted');
    say(`shown main ${notice ? 'restarted' : 'fresh'}`);
  } catch (error) {
    check('no-exception', false, String((error && error.stack) || error));
  }
})();
