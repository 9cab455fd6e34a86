#include "page_bridge.h"

#include <string>

namespace kesto {

std::string_view page_bridge_script() {
  return R"JS((() => {
  const invokeChannel = window.webkit.messageHandlers.kestoInvoke;
  const windowChannel = window.webkit.messageHandlers.kestoWindow;
  const listeners = new Map();

  const invoke = (name, args = {}) =>
    invokeChannel.postMessage(JSON.stringify({ name: String(name), args })).then((reply) => {
      const answer = JSON.parse(reply);
      if ('error' in answer) throw answer.error;
      return answer.ok;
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
        queueMicrotask(() => { throw error; });
      }
    }
  };

  Object.defineProperty(window, 'kestoHost', { value: Object.freeze({ invoke, listen }) });
  Object.defineProperty(window, '__kestoHostDispatch', { value: dispatch });

  // A press on a drag region moves the window only once the pointer travels, so that a plain
  // click on the same surface still reaches the page. A region covers what lies inside it (the
  // world's canvas fills the marked main screen), except controls, where a drag selects text.
  const dragThreshold = 4;
  const controls = 'input, textarea, select, button, a, [contenteditable]';
  const startsDrag = (target) => target instanceof Element
    && target.closest('[data-kesto-drag-region]') !== null && target.closest(controls) === null;
  let pressed = null;
  window.addEventListener('mousedown', (e) => {
    pressed = e.button === 0 && startsDrag(e.target) ? { x: e.screenX, y: e.screenY } : null;
  }, true);
  window.addEventListener('mousemove', (e) => {
    if (!pressed || (e.buttons & 1) === 0) { pressed = null; return; }
    if (Math.hypot(e.screenX - pressed.x, e.screenY - pressed.y) < dragThreshold) return;
    pressed = null;
    windowChannel.postMessage('drag');
  }, true);
  window.addEventListener('mouseup', () => { pressed = null; }, true);
})();
)JS";
}

std::string event_dispatch_script(std::string_view event_json, std::string_view payload_json) {
  std::string script = "window.__kestoHostDispatch(";
  script.append(event_json).append(", ").append(payload_json).append(");");
  return script;
}

}  // namespace kesto
