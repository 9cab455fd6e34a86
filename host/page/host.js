// Runs in the page's own world before its scripts: window.kestoHost with invoke() and listen(),
// talking to the channel of the host's world through events on the document.
(() => {
  const listeners = new Map();
  const pending = new Map();
  let lastCall = 0;

  document.addEventListener('kesto-host-answer', (e) => {
    if (typeof e.detail !== 'string') return;
    const { id, reply } = JSON.parse(e.detail);
    const call = pending.get(id);
    if (!call) return;
    pending.delete(id);
    const answer = JSON.parse(reply);
    if ('error' in answer) call.reject(answer.error);
    else call.resolve(answer.ok);
  });

  const invoke = (name, args = {}) =>
    new Promise((resolve, reject) => {
      const id = ++lastCall;
      const detail = JSON.stringify({ id, name: String(name), args });
      pending.set(id, { resolve, reject });
      document.dispatchEvent(new CustomEvent('kesto-host-call', { detail }));
    });

  const listen = (event, handler) => {
    const name = String(event);
    if (!listeners.has(name)) listeners.set(name, new Set());
    const entry = (e) => handler(e);
    listeners.get(name).add(entry);
    return Promise.resolve(() => {
      listeners.get(name)?.delete(entry);
    });
  };

  const dispatch = (event, payload) => {
    for (const handler of [...(listeners.get(event) ?? [])]) {
      try {
        handler({ event, payload });
      } catch (error) {
        queueMicrotask(() => {
          throw error;
        });
      }
    }
  };

  Object.defineProperty(window, 'kestoHost', { value: Object.freeze({ invoke, listen }) });
  Object.defineProperty(window, '__kestoHostDispatch', { value: dispatch });
})();
