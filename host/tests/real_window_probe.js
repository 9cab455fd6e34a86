// Runs inside the page of the test flavour: drives the setup screen as a user would and prints
// "ok NAME" / "not-ok NAME DETAIL" lines for the test script, "snap NAME" when a screenshot is due.
(async () => {
  const say = (text) => window.webkit.messageHandlers.kestoProbe.postMessage(String(text));
  const check = (name, pass, detail = '') => say(pass ? `ok ${name}` : `not-ok ${name} ${detail}`);
  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  const frame = () => new Promise((resolve) => requestAnimationFrame(() => resolve()));
  // Asks for a screenshot once what is on screen now has been painted.
  const snap = async (name) => { await frame(); await frame(); say(`snap ${name}`); };
  const text = () => document.body.innerText;
  const waitFor = async (predicate, ms = 20000) => {
    for (const end = Date.now() + ms; Date.now() < end; await sleep(50)) if (predicate()) return true;
    return false;
  };
  // A marked surface: a click on it stays a click; pressing and moving moves the window. The press
  // lands on a child that covers the region, as the world's canvas covers the main screen.
  const checkDragRegion = async () => {
    const region = document.createElement('div');
    region.setAttribute('data-kesto-drag-region', '');
    region.style.cssText = 'position:fixed;left:300px;top:200px;width:240px;height:160px;z-index:99999;background:#1d3b4a';
    const cover = document.createElement('canvas');
    cover.style.cssText = 'display:block;width:100%;height:100%';
    region.append(cover);
    document.body.append(region);
    let clicks = 0;
    region.addEventListener('click', () => { clicks += 1; });
    await frame();
    await frame();
    const x = Math.round(window.screenX + 420), y = Math.round(window.screenY + (window.outerHeight - window.innerHeight) + 280);
    say(`click ${x} ${y}`);
    check('click-reaches-page', await waitFor(() => clicks === 1, 10000), `clicks=${clicks}`);
    const before = [window.screenX, window.screenY];
    say(`drag ${x} ${y}`);
    check('drag-moves-window', await waitFor(() => window.screenX !== before[0] || window.screenY !== before[1], 10000),
      `${before} -> ${window.screenX},${window.screenY}`);
    check('drag-is-no-click', clicks === 1, `clicks=${clicks}`);
  };

  try {
    const host = window.kestoHost;
    check('host-object', typeof host?.invoke === 'function' && typeof host?.listen === 'function');
    const expectInstalled = localStorage.getItem('kesto.probe') === 'installed-before';
    if (expectInstalled) {
      check('state-installed', (await host.invoke('setup_state')) === 'installed');
      check('main-screen-at-once', await waitFor(() => !text().includes('One-time setup') && !text().includes('Looking around'), 5000), text().slice(0, 120));
      await snap('main-screen');
      await sleep(1500);
      await checkDragRegion();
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
    await snap('setup-done');
    await sleep(800);
  } catch (error) {
    check('no-exception', false, String(error && error.stack || error));
  }
  say('quit');
})();
