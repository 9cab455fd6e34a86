// Runs inside the page of the test flavour, after a line `const menuTest = {standin, key}`: asks
// the test script for real right-clicks on the world and on the chat input holding text, and for
// a file dragged from another program onto the window. Lines: "rightclick NAME X Y" and
// "dropfile X Y" with screen points; the script answers by its own checks of what showed.
(async () => {
  const { say, check, sleep, text, waitFor, screenPoint, useStandin } = window.kestoProbeKit;
  const { standin, key } = menuTest;
  try {
    if (useStandin(standin, key)) return;
    check('connected', await waitFor(() => text().includes('● CORE'), 30000), text().slice(0, 160));
    await sleep(500);

    // The world's empty surface, right of the rail and below the top row.
    const [worldX, worldY] = [Math.round(innerWidth * 0.3), Math.round(innerHeight * 0.55)];
    check('world-point', document.elementFromPoint(worldX, worldY)?.tagName === 'CANVAS', document.elementFromPoint(worldX, worldY)?.outerHTML.slice(0, 80));
    // The script presses Escape once it has looked; with no menu open the page gets that key.
    const escaped = new Promise((resolve) => window.addEventListener('keydown', (e) => e.key === 'Escape' && resolve(), true));
    say(`rightclick world ${screenPoint(worldX, worldY).join(' ')}`);
    check('escape-after-world-click', await Promise.race([escaped.then(() => true), sleep(15000).then(() => false)]));
    await sleep(300); // after the page's own handling of that Escape

    document.querySelector('.command-bar')?.click();
    check('chat-open', await waitFor(() => document.querySelector('.chat-input:not(:disabled)') !== null));
    const input = document.querySelector('.chat-input');
    input.value = 'Editable words';
    input.dispatchEvent(new Event('input', { bubbles: true }));
    await sleep(1000); // drawn before the screenshot the script takes with the menu
    const box = input.getBoundingClientRect();
    // Its first Escape closes the menu, the second the chat.
    say(`rightclick editable ${screenPoint(Math.round(box.left + 40), Math.round(box.top + box.height / 2)).join(' ')}`);
    check('chat-closed-after-menu', await waitFor(() => document.querySelector('.chat-input') === null, 15000));

    // A file dragged over the window reaches the page (which does not take it), and dropped there
    // leaves the page where it is.
    const address = location.href;
    let draggedOver = 0;
    window.addEventListener('dragover', () => { draggedOver += 1; }, true);
    say(`dropfile ${screenPoint(worldX, worldY).join(' ')}`);
    check('drag-reached-page', await waitFor(() => draggedOver > 0, 15000), `${draggedOver} dragover events`);
    await sleep(2000);
    check('drop-kept-page', location.href === address && document.querySelector('.main-screen') !== null, location.href);
    say('quit');
  } catch (error) {
    check('no-exception', false, String((error && error.stack) || error));
  }
})();
