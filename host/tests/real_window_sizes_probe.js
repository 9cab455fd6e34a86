// Runs inside the page of the test flavour: the window made as small as it goes, the main screen,
// the team overlay, a specialist's windows and the panels and form with selects, each shot for
// looking at; every select's text box is handed to the test script, which reads its pixels from
// the screen. Prints "ok NAME" / "not-ok NAME DETAIL", "snap NAME", "resize W H" and
// "contrast NAME X Y W H" lines.
// The test script defines window.kestoProbeStandin ({url, key}) before it.
(async () => {
  const { say, check, sleep, snap, text, screenPoint, waitFor } = window.kestoProbeKit;
  const { url, key } = window.kestoProbeStandin;
  const box = (selector) => document.querySelector(selector)?.getBoundingClientRect();
  const overlap = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
  const inside = (a) => a.left >= 0 && a.top >= 0 && a.right <= innerWidth && a.bottom <= innerHeight;
  const press = (key) => window.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true }));
  // The script takes the screenshot a moment after the line; nothing changes until it has.
  const shot = async (name) => {
    await snap(name);
    await sleep(1500);
  };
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
    // The script reads the screen a moment after the line, as for a shot.
    await sleep(1500);
  };

  // The first load stores settings that point at the stand-in (the wake word on, as by default)
  // and loads again; the probe runs anew on that load.
  if (!localStorage.getItem('kesto.settings.v1')) {
    localStorage.setItem('kesto.settings.v1', JSON.stringify({ bridgeUrl: url, apiKey: key, voiceReplies: false }));
    location.reload();
    return;
  }
  check('connected', await waitFor(() => text().includes('● CORE')), text().slice(0, 160));

  // The window's frame takes part of the size asked for: the second request makes up for it.
  const fits = () => innerWidth === 980 && innerHeight === 640;
  const asked = [980, 640];
  for (let attempt = 0; attempt < 3 && !fits(); attempt++) {
    if (attempt > 0) [asked[0], asked[1]] = [asked[0] + 980 - innerWidth, asked[1] + 640 - innerHeight];
    say(`resize ${asked[0]} ${asked[1]}`);
    await waitFor(fits, 3000);
  }
  check('resized', fits(), `${innerWidth}×${innerHeight}`);
  await sleep(1500);
  await shot('sizes-main-980');
  const pills = [...document.querySelectorAll('.status-pills .pill')].map((pill) => pill.getBoundingClientRect());
  check('pills-clear', pills.length > 0 && pills.every((pill) => inside(pill) && !overlap(pill, box('.command-bar'))));

  rail('Team');
  await waitFor(() => document.querySelector('.team-card'));
  await sleep(800);
  await shot('sizes-team-980');
  [...document.querySelectorAll('.team-card')].find((card) => card.textContent.includes('Finance'))?.click();
  check('windows-in', await waitFor(() => document.querySelectorAll('.fwin.in').length === 4));
  await sleep(1200);
  const input = box('.fwin .chat-input');
  check('chat-input-free', input && inside(input) && !overlap(input, box('.voice-bar')) && !overlap(input, box('.rail')), JSON.stringify(input));
  await shot('sizes-finance-980');
  press('Escape');

  rail('Operator');
  check('operator-open', await waitFor(() => document.querySelector('.mc-select')));
  await sleep(800);
  await shot('sizes-operator-980');
  await measureSelect('business', '.mc-select');
  press('Escape');

  rail('Sources');
  check('sources-open', await waitFor(() => document.querySelector('.src-category')));
  await sleep(800);
  await shot('sizes-sources-980');
  await measureSelect('category', '.src-category');
  document.querySelector('.src-custom')?.click();
  check('add-source-open', await waitFor(() => document.querySelector('.src-form select')));
  await sleep(800);
  await shot('sizes-add-source-980');
  await measureSelect('type', '.src-form select');
  press('Escape');
  await waitFor(() => !document.querySelector('.src-form'));
  press('Escape');

  rail('Settings');
  await waitFor(() => document.querySelector('.settings-tab'));
  [...document.querySelectorAll('.settings-tab')].find((tab) => tab.textContent.trim() === 'VOICE')?.click();
  check('voice-tab', await waitFor(() => document.querySelector('.settings-field select')));
  await sleep(800);
  await shot('sizes-settings-voice-980');
  await measureSelect('microphone', '.settings-field select');
  say('done');
  say('quit');
})();
