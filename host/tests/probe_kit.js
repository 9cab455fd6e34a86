// Put before each real-window probe: how a probe talks to its test script ("ok NAME", "not-ok NAME
// DETAIL", "snap NAME" and the script's own lines) and waits on the page.
window.kestoProbeKit = (() => {
  const say = (text) => window.webkit.messageHandlers.kestoProbe.postMessage(String(text));
  const frame = () => new Promise((resolve) => requestAnimationFrame(() => resolve()));
  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  return {
    say,
    frame,
    sleep,
    check: (name, pass, detail = '') => say(pass ? `ok ${name}` : `not-ok ${name} ${detail}`),
    // Asks for a screenshot once what is on screen now has been painted.
    snap: async (name) => { await frame(); await frame(); say(`snap ${name}`); },
    text: () => document.body.innerText,
    // A point of the page on the screen, for the test script's mouse.
    screenPoint: (clientX, clientY) => [
      Math.round(window.screenX + clientX),
      Math.round(window.screenY + (window.outerHeight - window.innerHeight) + clientY),
    ],
    // Points the settings at the stand-in, without the voice; true when the page reloads to read them.
    useStandin: (standin, key) => {
      const wanted = JSON.stringify({ bridgeUrl: standin, apiKey: key, wakeWord: false, voiceReplies: false });
      if (localStorage.getItem('kesto.settings.v1') === wanted) return false;
      localStorage.setItem('kesto.settings.v1', wanted);
      location.reload();
      return true;
    },
    // Whether `predicate` (which may answer later) held within `ms`.
    waitFor: async (predicate, ms = 30000) => {
      for (const end = Date.now() + ms; Date.now() < end; await sleep(50)) if (await predicate()) return true;
      return false;
    },
  };
})();
