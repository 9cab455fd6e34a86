// Runs inside the page of the test flavour, after a line `const notifyTest = {standin, key}`:
// points the settings at the stand-in, hands the focus to another program, then asks three times
// for something the stand-in wants approved. The test script answers the first from the desktop
// notification's "Approve", lets the page answer the second in the window (its notification is
// then withdrawn), and clicks the third notification itself, which brings the window back with
// the chat open. Lines: "focus-other", "asked N" once approval N waits, "answered N" once it is gone.
(async () => {
  const { say, check, sleep, snap, text, waitFor, frame, useStandin } = window.kestoProbeKit;
  const { standin, key } = notifyTest;
  const waiting = () => document.querySelector('.approval-card');
  const chatOpen = () => document.querySelector('.chat-input:not(:disabled)') !== null;
  await window.kestoHost.listen('notification:action', (event) => say(`pressed ${JSON.stringify(event.payload)}`));

  const ask = async (round) => {
    if (!chatOpen()) document.querySelector('.command-bar')?.click();
    await waitFor(chatOpen, 10000);
    const input = document.querySelector('.chat-input');
    input.value = `Please get approval for the weekly report, round ${round}`;
    input.dispatchEvent(new Event('input', { bubbles: true }));
    await frame();
    document.querySelector('.chat-send')?.click();
    check(`approval-${round}-waits`, await waitFor(() => waiting() !== null, 20000), text().slice(0, 200));
  };

  try {
    if (useStandin(standin, key)) return;
    check('connected', await waitFor(() => text().includes('● CORE'), 30000), text().slice(0, 160));
    say('focus-other');
    check('window-in-the-background', await waitFor(() => !document.hasFocus(), 10000));

    await ask(1);
    say('asked 1');
    check('answered-from-the-notification', await waitFor(() => waiting() === null, 20000), text().slice(0, 200));
    say('answered 1');

    await ask(2);
    say('asked 2');
    await sleep(1500);
    [...waiting().querySelectorAll('button')].find((button) => button.textContent === 'Approve')?.click();
    check('answered-in-the-window', await waitFor(() => waiting() === null, 20000), text().slice(0, 200));
    say('answered 2');

    await ask(3);
    const backdrop = document.querySelector('.chat-backdrop');
    for (const type of ['mousedown', 'mouseup']) backdrop?.dispatchEvent(new MouseEvent(type, { bubbles: true }));
    check('chat-closed-before-the-click', await waitFor(() => !chatOpen(), 5000));
    say('asked 3');
    check('click-opens-the-chat', await waitFor(chatOpen, 20000), text().slice(0, 200));
    check('click-brings-the-window-back', await waitFor(() => document.hasFocus(), 10000));
    await snap('notify-opened-chat');
    say('done');
  } catch (error) {
    check('no-exception', false, String((error && error.stack) || error));
  }
})();
