// Runs in the host's script world of every frame before the page's scripts: carries the page's
// calls to the host and their answers back, and moves the window on a drag from the empty surface
// of an element marked data-kesto-drag-region. Calls and answers pass as JSON texts in events on
// the document, which both worlds share; a frame of another origin cannot reach the document to
// send one. Each message tells the host its frame, as only this world sees it, and the host
// answers the main frame of its own page alone.
(() => {
  const invokeChannel = window.webkit.messageHandlers.kestoInvoke;
  const windowChannel = window.webkit.messageHandlers.kestoWindow;
  const frame = () => ({ uri: location.href, main: window === window.top });

  const answer = (id, reply) =>
    document.dispatchEvent(new CustomEvent('kesto-host-answer', { detail: JSON.stringify({ id, reply }) }));
  document.addEventListener('kesto-host-call', (e) => {
    if (typeof e.detail !== 'string') return;
    let id;
    try {
      ({ id } = JSON.parse(e.detail));
    } catch {
      return;
    }
    invokeChannel.postMessage({ ...frame(), call: e.detail }).then(
      (reply) => answer(id, reply),
      (error) => answer(id, JSON.stringify({ error: String(error) })),
    );
  });

  // A press on the empty surface of a drag region moves the window only once the pointer
  // travels, so that a plain click there still reaches the page. A control, text or anything
  // selectable between the pressed element and its region keeps the press for the page, where a
  // drag selects text.
  const dragThreshold = 4;
  const controls = 'input, textarea, select, button, a, label, [contenteditable], [role="button"]';
  const holdsText = (element) =>
    [...element.childNodes].some((node) => node.nodeType === Node.TEXT_NODE && node.data.trim() !== '');
  const selectable = (element) => getComputedStyle(element).getPropertyValue('-webkit-user-select') !== 'none';
  const startsDrag = (target) => {
    if (!(target instanceof Element)) return false;
    const region = target.closest('[data-kesto-drag-region]');
    for (let element = target; region !== null; element = element.parentElement) {
      if (element.matches(controls) || holdsText(element) || selectable(element)) return false;
      if (element === region) return true;
    }
    return false;
  };
  let pressed = null;
  window.addEventListener(
    'mousedown',
    (e) => {
      pressed = e.button === 0 && startsDrag(e.target) ? { x: e.screenX, y: e.screenY } : null;
    },
    true,
  );
  window.addEventListener(
    'mousemove',
    (e) => {
      if (!pressed || (e.buttons & 1) === 0) {
        pressed = null;
        return;
      }
      if (Math.hypot(e.screenX - pressed.x, e.screenY - pressed.y) < dragThreshold) return;
      pressed = null;
      windowChannel.postMessage({ ...frame(), action: 'drag' });
    },
    true,
  );
  window.addEventListener(
    'mouseup',
    () => {
      pressed = null;
    },
    true,
  );
})();
