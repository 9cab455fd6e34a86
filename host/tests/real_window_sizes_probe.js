// Runs inside the page of the test flavour: the window made as small as it goes, the main screen,
// a specialist's windows and the panels with selects, each shot for looking at; every select's text
// box is handed to the test script, which reads its pixels from the screen. Prints "ok NAME" /
// "not-ok NAME DETAIL", "snap NAME", "resize W H" and "contrast NAME X Y W H" lines.
// The test script defines window.kestoProbeStandin ({url, key}) before it.
(async () => {
  const { say, check, sleep, snap, text, screenPoint, waitFor } = window.kestoProbeKit;
  const { url, key } = window.kestoProbeStandin;
  const box = (selector) => document.querySelector(selector)?.getBoundingClientRect();
  const overlap = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
  const inside = (a) => a.left >= 0 && a.top >= 0 && a.right <= innerWidth && a.bottom <= innerHeight;
  const press = (key) => window.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true }));
  const rail = (name) => document.querySelector(`.rail [aria-label="${name}"]`)?.click();
  // The select's inner box, its text and the ground behind it, as screen pixels.
  const measureSelect = async (name, selector) => {
    const select = document.querySelector(selector);
    if (!select) return check(`${name}-select`, false, 'no select');
    const rect = select.getBoundingClientRect();
    const [x, y] = screenPoint(rect.left + 3, rect.top + 3);
    await sleep(400);
    say(`contrast ${name} ${x} ${y} ${Math.floor(rect.width - 34)} ${Math.floor(rect.height - 6)}`);
    check(`${name}-select`, true);
  };

  const sheet = document.querySelector('[aria-label="Connection to the Core"]');
  if (sheet) {
    for (const [label, value] of [['Bridge address', url], ['API key', key]]) {
      const input = [...sheet.querySelectorAll('label')].find((l) => l.textContent.trim().startsWith(label))?.querySelector('input');
      input.value = value;
      input.dispatchEvent(new Event('input', { bubbles: true }));
    }
    sheet.querySelector('.sheet-primary')?.click();
  }
  check('connected', await waitFor(() => text().includes('● CORE')), text().slice(0, 160));

  say('resize 980 640');
  check('resized', await waitFor(() => innerWidth === 980 && innerHeight === 640), `${innerWidth}×${innerHeight}`);
  await sleep(1500);
  await snap('sizes-main-980');
  const pills = [...document.querySelectorAll('.status-pills .pill')].map((pill) => pill.getBoundingClientRect());
  check('pills-clear', pills.length > 0 && pills.every((pill) => inside(pill) && !overlap(pill, box('.command-bar'))));

  rail('Team');
  await waitFor(() => document.querySelector('.team-card'));
  [...document.querySelectorAll('.team-card')].find((card) => card.textContent.includes('Finance'))?.click();
  check('windows-in', await waitFor(() => document.querySelectorAll('.fwin.in').length === 4));
  await sleep(1200);
  const input = box('.fwin .chat-input');
  check('chat-input-free', input && inside(input) && !overlap(input, box('.voice-bar')) && !overlap(input, box('.rail')), JSON.stringify(input));
  await snap('sizes-finance-980');
  press('Escape');

  rail('Operator');
  check('operator-open', await waitFor(() => document.querySelector('.mc-select')));
  await sleep(800);
  await snap('sizes-operator-980');
  await measureSelect('business', '.mc-select');
  press('Escape');

  rail('Settings');
  await waitFor(() => document.querySelector('.settings-tab'));
  [...document.querySelectorAll('.settings-tab')].find((tab) => tab.textContent.trim() === 'VOICE')?.click();
  check('voice-tab', await waitFor(() => document.querySelector('.settings-field select')));
  await sleep(800);
  await snap('sizes-settings-voice-980');
  await measureSelect('microphone', '.settings-field select');
  say('done');
})();
