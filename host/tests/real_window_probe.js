// Runs inside the page of the test flavour: drives the setup screen, and on the next start the
// main screen, as a user would and prints "ok NAME" / "not-ok NAME DETAIL" lines for the test
// script, "snap NAME" when a screenshot is due and "click"/"drag" with screen points for real
// pointer input. The test script defines window.kestoProbeStandin ({url, key}) before it.
(async () => {
  const { say, check, sleep, frame, snap, text, waitFor, screenPoint } = window.kestoProbeKit;
  const windowAt = () => `${window.screenX},${window.screenY}`;
  // Asks for a press at one client point, moved to another, and released; resolves when the page
  // saw the release (a window move keeps it from the page, so that wait ends by time).
  const dragAcross = async ([x1, y1], [x2, y2]) => {
    const released = new Promise((resolve) => window.addEventListener('mouseup', resolve, { once: true }));
    say(`drag ${screenPoint(x1, y1).join(' ')} ${screenPoint(x2, y2).join(' ')}`);
    await Promise.race([released, sleep(5000)]);
    await sleep(600);
  };
  // The first client point of the candidates whose topmost element passes `test`.
  const findPoint = (candidates, test) => candidates.find(([x, y]) => test(document.elementFromPoint(x, y)));

  // The host's channels are out of the page's reach but through kestoHost, and out of any inner
  // frame's: a frame of the page's own origin runs no script of its own (so it cannot call
  // parent.kestoHost), and a call its document carries to the host's channel is refused; a frame
  // of another origin does not load; script copies on a click but never reads.
  const checkPageLimits = async () => {
    const channels = (w) => w.webkit?.messageHandlers?.kestoInvoke ?? w.webkit?.messageHandlers?.kestoWindow;
    check('channels-hidden-from-page', channels(window) === undefined);
    let hostCalls = 0;
    const countCall = () => { hostCalls += 1; };
    document.addEventListener('kesto-host-call', countCall);
    const attempt = "window.ran = true; parent.kestoHost.invoke('setup_state').then((r) => { parent.frameAnswer = r; });";
    const inner = document.createElement('iframe');
    inner.srcdoc = `<p>inner</p><script>${attempt}</script><img src="none" onerror="${attempt.replaceAll('"', '&quot;')}">`;
    const blank = document.createElement('iframe');
    blank.src = 'about:blank';
    const foreign = document.createElement('iframe');
    foreign.src = 'data:text/html,<p>foreign</p>';
    document.body.append(inner, blank, foreign);
    await waitFor(() => inner.contentDocument?.body?.textContent === 'inner', 5000);
    const refusals = [];
    for (const run of [
      () => blank.contentWindow.eval(attempt),
      () => blank.contentWindow.Function(attempt)(),
      () => blank.contentWindow.setTimeout(attempt, 0),
      () => { blank.contentDocument.open(); blank.contentDocument.write(`<script>${attempt}</script>`); blank.contentDocument.close(); },
      () => { blank.contentWindow.location.href = `javascript:${attempt}`; },
    ]) {
      try { run(); } catch (error) { refusals.push(error.name); }
    }
    await sleep(1000);
    check('frame-scripts-blocked', !inner.contentWindow.ran && !blank.contentWindow.ran && window.frameAnswer === undefined,
      `${inner.contentWindow.ran} ${blank.contentWindow.ran} ${window.frameAnswer} ${refusals}`);
    check('frames-reach-no-host', hostCalls === 0, `${hostCalls} calls`);
    check('channels-hidden-from-frames', [inner, blank].every((f) => f.contentWindow.kestoHost === undefined && channels(f.contentWindow) === undefined));
    // A call on the inner frame's own document reaches the host's channel there, which the host refuses.
    const frameDocument = inner.contentDocument;
    let frameAnswer = null;
    frameDocument.addEventListener('kesto-host-answer', (e) => { frameAnswer = JSON.parse(e.detail); });
    frameDocument.dispatchEvent(new CustomEvent('kesto-host-call', { detail: JSON.stringify({ id: 1, name: 'setup_state', args: {} }) }));
    await waitFor(() => frameAnswer !== null, 5000);
    check('subframe-call-refused', frameAnswer?.reply === JSON.stringify({ error: "Not answered outside the app's own page" }), JSON.stringify(frameAnswer));
    document.removeEventListener('kesto-host-call', countCall);
    let foreignAddress;
    try { foreignAddress = foreign.contentWindow.location.href; } catch (error) { foreignAddress = String(error); }
    check('foreign-frame-refused', foreignAddress === 'about:blank', foreignAddress);
    inner.remove();
    blank.remove();
    foreign.remove();

    const button = document.createElement('button');
    button.style.cssText = 'position:fixed;left:300px;top:200px;width:160px;height:60px;z-index:99999';
    let written = null;
    button.addEventListener('click', () => {
      navigator.clipboard.writeText('kesto probe').then(() => { written = 'ok'; }, (error) => { written = String(error); });
    });
    document.body.append(button);
    await frame();
    await frame();
    say(`click ${screenPoint(380, 230).join(' ')}`);
    check('clipboard-write-on-click', await waitFor(() => written !== null, 10000) && written === 'ok', String(written));
    button.remove();
    let read;
    try { read = `read ${JSON.stringify(await navigator.clipboard.readText())}`; } catch (error) { read = 'refused'; }
    check('clipboard-read-refused', read === 'refused' && document.execCommand('paste') === false, read);
  };

  // The world's surface: a click on it stays a click; pressing and moving moves the window.
  const checkWorldDrag = async () => {
    const onWorld = (element) => element instanceof HTMLCanvasElement && element.closest('[data-kesto-drag-region]') !== null;
    const point = findPoint([[innerWidth - 60, innerHeight - 130], [innerWidth - 60, 140], [innerWidth * 0.25, innerHeight * 0.3]], onWorld);
    check('world-surface-found', Boolean(point), String(document.elementFromPoint(innerWidth - 60, innerHeight - 130)?.className));
    if (!point) return;
    const canvas = document.elementFromPoint(...point);
    let clicks = 0;
    const count = () => { clicks += 1; };
    canvas.addEventListener('click', count);
    say(`click ${screenPoint(...point).join(' ')}`);
    check('click-reaches-page', await waitFor(() => clicks === 1, 10000), `clicks=${clicks}`);
    const before = windowAt();
    say(`drag ${screenPoint(...point).join(' ')}`);
    check('drag-moves-window', await waitFor(() => windowAt() !== before, 10000), `${before} -> ${windowAt()}`);
    check('drag-is-no-click', clicks === 1, `clicks=${clicks}`);
    canvas.removeEventListener('click', count);
  };

  // Dragging across an assistant reply selects its text and leaves the window where it is.
  const checkReplyDrag = async () => {
    check('connected', await waitFor(() => text().includes('● CORE')), text().slice(0, 160));
    document.querySelector('.command-bar')?.click();
    check('chat-open', await waitFor(() => document.querySelector('.chat-input:not(:disabled)') !== null));
    const input = document.querySelector('.chat-input');
    input.value = 'How are we doing?';
    input.dispatchEvent(new Event('input', { bubbles: true }));
    await frame();
    document.querySelector('.chat-send')?.click();
    const replyText = () => {
      const bubble = [...document.querySelectorAll('.bubble.assistant')].pop();
      return bubble ? [...bubble.childNodes].filter((node) => node.nodeType === Node.TEXT_NODE).pop() : undefined;
    };
    let last = '';
    let since = Date.now();
    const settled = () => {
      const now = replyText()?.data ?? '';
      if (now !== last) [last, since] = [now, Date.now()];
      return now.length > 40 && Date.now() - since > 600;
    };
    check('reply-shown', await waitFor(settled), text().slice(0, 200));
    await snap('reply');
    const reply = replyText();
    if (!reply) return;
    const range = document.createRange();
    range.selectNodeContents(reply);
    const line = range.getClientRects()[0];
    const y = line.top + line.height / 2;
    const before = windowAt();
    window.getSelection().removeAllRanges();
    await dragAcross([line.left + 2, y], [line.right - 2, y]);
    // The selection follows the pointer to the end of the line, not only until a window move began.
    const selection = window.getSelection();
    const selected = selection.toString().trim();
    const width = selection.rangeCount ? selection.getRangeAt(0).getBoundingClientRect().width : 0;
    check('reply-drag-selects-text', reply.data.includes(selected) && width >= 0.9 * (line.width - 4),
      `${JSON.stringify(selected)} ${Math.round(width)} of ${Math.round(line.width)} px`);
    check('reply-drag-keeps-window', windowAt() === before, `${before} -> ${windowAt()}`);
    await snap('reply-selected');
    window.getSelection().removeAllRanges();
    // The chat closes on a press that starts and ends on its backdrop.
    const backdrop = document.querySelector('.chat-backdrop');
    for (const type of ['mousedown', 'mouseup']) backdrop?.dispatchEvent(new MouseEvent(type, { bubbles: true }));
  };

  // A press and drag on an open panel's empty surface stays with the page.
  const checkPanelDrag = async () => {
    document.querySelector('.rail [aria-label="Settings"]')?.click();
    check('panel-open', await waitFor(() => document.querySelector('.settings-page') !== null));
    await frame();
    const nav = document.querySelector('.settings-nav')?.getBoundingClientRect();
    const empty = (element) => element?.closest('.settings-page') && !element.closest('button')
      && ![...element.childNodes].some((node) => node.nodeType === Node.TEXT_NODE && node.data.trim());
    const point = nav && findPoint([[nav.left + nav.width / 2, nav.bottom - 90], [nav.left + 8, nav.top + 40]], empty);
    check('panel-surface-found', Boolean(point), JSON.stringify(nav));
    if (!point) return;
    const before = windowAt();
    await dragAcross(point, [point[0] + 72, point[1] + 48]);
    check('panel-drag-keeps-window', windowAt() === before, `${before} -> ${windowAt()}`);
    document.querySelector('.rail [aria-label="Settings"]')?.click();
  };

  // Switched on in the voice tab as a user would; then, with another program's window focused,
  // holding the keys (long enough to repeat) gives one press and one release, and the window
  // stays behind. A combination another program holds is refused with its reason.
  const checkTalkKey = async (host) => {
    const events = [];
    const stops = await Promise.all(['talk:down', 'talk:up'].map((name) => host.listen(name, (e) => events.push(e.event))));
    document.querySelector('.rail [aria-label="Settings"]')?.click();
    await waitFor(() => document.querySelector('.settings-page') !== null);
    [...document.querySelectorAll('.settings-tab')].find((tab) => tab.textContent.trim() === 'VOICE')?.click();
    await waitFor(() => document.querySelector('.settings-keys') !== null);
    const row = document.querySelector('.settings-keys').closest('.settings-row');
    row.querySelector('[role="switch"]').click();
    const stored = () => JSON.parse(localStorage.getItem('kesto.settings.v1')).talkKey;
    check('talk-key-on', await waitFor(() => row.querySelector('.settings-state.on') && stored()?.on === true, 5000)
      && !row.querySelector('[role="alert"]'), row.textContent);
    await snap('talk-key-on');
    await sleep(800);
    document.querySelector('.rail [aria-label="Settings"]')?.click();

    say('focus-other');
    say('hold ctrl+alt+space');
    await waitFor(() => events.includes('talk:up'), 20000);
    await sleep(1000);
    check('talk-key-one-hold', events.join() === 'talk:down,talk:up', JSON.stringify(events));
    check('talk-key-not-raised', !document.hasFocus());

    let taken;
    try { taken = await host.invoke('set_talk_key', { combination: 'ctrl+alt+t' }); } catch (error) { taken = error; }
    check('talk-key-taken', taken === 'Ctrl+Alt+T is taken by another program', JSON.stringify(taken));
    stops.forEach((stop) => stop());
  };

  try {
    const host = window.kestoHost;
    check('host-object', typeof host?.invoke === 'function' && typeof host?.listen === 'function');
    const expectInstalled = localStorage.getItem('kesto.probe') === 'installed-before';
    if (expectInstalled) {
      check('state-installed', (await host.invoke('setup_state')) === 'installed');
      check('main-screen-at-once', await waitFor(() => document.querySelector('.main-screen .command-bar') !== null, 5000), text().slice(0, 120));
      await snap('main-screen');
      await sleep(1500);
      await checkPageLimits();
      await checkReplyDrag();
      await checkPanelDrag();
      await checkWorldDrag();
      await checkTalkKey(host);
      say('quit');
      return;
    }

    check('state-missing', (await host.invoke('setup_state')) === 'missing');
    let unknown = null;
    try { await host.invoke('open_everything', { x: 1 }); } catch (error) { unknown = error; }
    check('unknown-command-rejected', unknown === 'Unknown command: open_everything', JSON.stringify(unknown));
    check('setup-screen-ready', await waitFor(() => text().includes('One-time setup')), text().slice(0, 120));
    await snap('setup-ready');
    await sleep(800);

    const progress = [];
    let done = null;
    const stopProgress = await host.listen('setup:progress', (e) => { progress.push(e); if (progress.length === 3) snap('setup-running'); });
    const stopDone = await host.listen('setup:done', (e) => { done = e; });
    const install = [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Install Kestora');
    check('install-button', Boolean(install));
    install?.click();

    check('setup-done-event', await waitFor(() => done !== null), JSON.stringify(progress.slice(-1)));
    check('progress-events', progress.length >= 3 && progress.every((e) => e.event === 'setup:progress'
      && Object.keys(e.payload).join() === 'percent,message' && Number.isInteger(e.payload.percent)), JSON.stringify(progress[0]));
    check('done-payload', done?.event === 'setup:done' && typeof done.payload === 'string', JSON.stringify(done));
    check('screen-shows-done', await waitFor(() => text().includes('Ready.')), text().slice(0, 160));
    check('screen-shows-percent', text().includes('100%'), text().slice(0, 160));
    check('state-after', (await host.invoke('setup_state')) === 'installed');
    stopProgress();
    stopDone();
    localStorage.setItem('kesto.probe', 'installed-before');
    // The next start shows the main screen connected to the stand-in the test script started.
    const { url, key } = window.kestoProbeStandin;
    localStorage.setItem('kesto.settings.v1', JSON.stringify({ bridgeUrl: url, apiKey: key, wakeWord: false, voiceReplies: false }));
    await snap('setup-done');
    await sleep(800);
  } catch (error) {
    check('no-exception', false, String(error && error.stack || error));
  }
  say('quit');
})();
