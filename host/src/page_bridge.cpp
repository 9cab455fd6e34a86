#include "page_bridge.h"

#include <string>

namespace kesto {

// The two scripts pass calls and answers as JSON texts in events on the document, which both
// worlds share; a frame of another origin cannot reach the document to send one.
std::string_view page_channel_script() {
  return R"JS((() => {
  const invokeChannel = window.webkit.messageHandlers.kestoInvoke;
  const windowChannel = window.webkit.messageHandlers.kestoWindow;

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
    invokeChannel.postMessage(e.detail).then(
      (reply) => answer(id, reply),
      (error) => answer(id, JSON.stringify({ error: String(error) })));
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

std::string_view page_host_script() {
  return R"JS((() => {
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

  const invoke = (name, args = {}) => new Promise((resolve, reject) => {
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
        queueMicrotask(() => { throw error; });
      }
    }
  };

  Object.defineProperty(window, 'kestoHost', { value: Object.freeze({ invoke, listen }) });
  Object.defineProperty(window, '__kestoHostDispatch', { value: dispatch });
})();
)JS";
}

std::string event_dispatch_script(std::string_view event, const Json& payload) {
  std::string script = "window.__kestoHostDispatch(";
  script.append(page_json_text(Json(std::string(event)))).append(", ").append(page_json_text(payload)).append(");");
  return script;
}

std::string page_json_text(const Json& value) { return value.dump(-1, ' ', true, Json::error_handler_t::replace); }

}  // namespace kesto
