// Runs inside the page of the test flavour, after a line `const voiceTest = {...}` that names the
// stand-in and the case: points the settings at the stand-in, then drives one voice case with the
// real microphone (a private PulseAudio source) and prints "ok NAME" / "not-ok NAME DETAIL".
// Lines for the test script: "press X Y tone|speech" (the mouse button down there, and that signal
// played into the microphone 150 ms later), "release X Y", "speak" (play the speech into the
// microphone), "measure tone|speech" (the latest upload to /stt against that signal), "measure
// wake" (the wake stream's PCM against the speech), "words TEXT" (the transcript sent to the
// Core), "listen" (record the speaker), "focus-other" (another program's window takes the keyboard
// focus), "key-down KEYS" / "key-up KEYS", "snap NAME", "figure TEXT".
(async () => {
  const { say, check, sleep, snap, text, waitFor, screenPoint } = window.kestoProbeKit;
  const { standin, key, test, speechMs, transcript } = voiceTest;
  const control = async (path, body) => {
    const init = { headers: { Authorization: `Bearer ${key}` } };
    if (body !== undefined) Object.assign(init, { method: 'POST', body: JSON.stringify(body), headers: { ...init.headers, 'Content-Type': 'application/json' } });
    return (await fetch(`${standin}/_control/${path}`, init)).json();
  };
  const requests = (path) => control(`requests?path=${encodeURIComponent(path)}`);
  const runs = () => control('runs');
  // The screen position of an element's middle, for the mouse.
  const middleOf = (element) => {
    const box = element.getBoundingClientRect();
    return screenPoint(box.left + box.width / 2, box.top + box.height / 2);
  };

  try {
    const byKey = ['push-to-talk', 'global-key'].includes(test);
    // The global key's case has a microphone saved in a browser (its device id), which the window
    // records as the system default, with no notice.
    const browserMicId = '9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08';
    const settings = {
      baseUrl: standin, bridgeUrl: standin, apiKey: key, wakeWord: !byKey, voiceReplies: true,
      micId: test === 'global-key' ? browserMicId : '',
      talkKey: { on: test === 'global-key', combination: 'Ctrl+Alt+Space' },
    };
    const wanted = JSON.stringify(settings);
    if (localStorage.getItem('kesto.probe.settings') !== wanted) {
      localStorage.setItem('kesto.settings.v1', wanted);
      localStorage.setItem('kesto.probe.settings', wanted);
      location.reload();
      return;
    }
    await control('reset', {});
    // Push-to-talk and hands-free are heard by the stand-in's recogniser; the other cases script it.
    if (!['push-to-talk', 'hands-free'].includes(test)) await control('transcript', { text: transcript });
    check('main-screen', await waitFor(() => text().includes('● CORE')), text().slice(0, 160));
    const wakeListening = () => document.querySelector('.wake-pill.good') !== null;

    if (test === 'push-to-talk') {
      // Two holds, as a user would: the first records a tone and is understood as nothing; the
      // second records speech, which the recogniser hears. The script plays each signal 150 ms
      // after the press; whether the recording holds it from its beginning is what the uploads show.
      // Timed from the press as the window received it: the recording shown (the frame after the
      // button changed) and the host's first block here.
      const now = () => performance.timeOrigin + performance.now();
      const mic = document.querySelector('button[aria-label="Hold to talk"]');
      check('mic-button', Boolean(mic) && !mic.disabled);
      let press;
      mic.addEventListener('mousedown', (event) => (press = { at: performance.timeOrigin + event.timeStamp }), true);
      new MutationObserver(() => {
        if (press && !press.shownAt && mic.classList.contains('recording')) requestAnimationFrame(() => (press.shownAt ??= now()));
      }).observe(mic, { attributes: true, attributeFilter: ['class'] });
      const captured = new Map();
      await window.kestoHost.listen('mic:block', ({ payload }) => {
        const seen = captured.get(payload.session) ?? { samples: 0, lost: 0, firstAt: now() };
        seen.samples += atob(payload.pcm).length / 2;
        seen.lost += payload.lost;
        captured.set(payload.session, seen);
      });
      const point = middleOf(mic).join(' ');
      for (const [hold, signal, holdMs] of [[1, 'tone', 5000], [2, 'speech', speechMs + 1500]]) {
        // The tone is heard as nothing; unscripted again, the speech goes to the recogniser.
        await control('reset', {});
        if (signal === 'tone') await control('transcript', { text: '' });
        press = undefined;
        say(`press ${point} ${signal}`);
        check(`recording-${hold}`, await waitFor(() => press?.shownAt !== undefined, 20000));
        await sleep(holdMs);
        say(`release ${point}`);
        const heldMs = now() - press.at;
        // The latest upload of the hold is what its message was read from: the whole recording,
        // or the part before a pause when nothing was said after it.
        await waitFor(() => !mic.classList.contains('recording') && !text().includes('thinking'), 30000);
        if (signal === 'speech') {
          check('message-sent', await waitFor(async () => (await runs()).length > 0, 30000), JSON.stringify(await runs()));
          say(`words ${(await runs()).at(-1)?.input ?? ''}`);
        } else {
          check('nothing-understood', await waitFor(() => text().includes("Didn't catch that"), 30000), text().slice(0, 200));
        }
        const [session, seen] = [...captured].at(-1) ?? [0, { samples: 0, lost: 0, firstAt: NaN }];
        say(`figure press-${hold}: recording shown after ${Math.round(press.shownAt - press.at)} ms, first block here after ${Math.round(seen.firstAt - press.at)} ms`);
        say(`figure capture-${hold} session ${session}: ${seen.samples} samples (${(seen.samples / 16 / heldMs * 100).toFixed(0)} % of the hold), ${seen.lost} lost`);
        say(`measure ${signal}`);
      }
      await snap('voice-push-to-talk');
    } else if (test === 'hands-free') {
      check('wake-listening', await waitFor(wakeListening), text().slice(0, 160));
      const wakeAt = Date.now();
      await control('wake', {});
      // The recording has opened the microphone when push-to-talk can no longer start.
      check('recording-opens', await waitFor(() => document.querySelector('.mic-btn.recording') !== null, 10000));
      const speakAt = Date.now();
      say('speak');
      check('message-sent', await waitFor(async () => (await runs()).length > 0, 60000), JSON.stringify(await runs()));
      say(`words ${(await runs())[0].input}`);
      say('measure speech');
      const [started] = await requests('/core/v1/runs');
      const endedAfter = started.at - speakAt;
      // It ended after the speech, and before the 20 s limit that counts from the wake onwards:
      // the silence after the speech ended it.
      check('ends-after-speech', endedAfter > speechMs, `${endedAfter} ms after the speech began`);
      check('ends-by-itself', started.at - wakeAt < 20000, `${started.at - wakeAt} ms after the wake`);
      say(`figure hands-free-end ${endedAfter - speechMs} ms after the speech`);
      const files = (await requests('/stt')).map((upload) => upload.body.files[0]);
      check('wav-uploads', files.length > 0 && files.every((file) => file.name === 'a.wav'), JSON.stringify(files));
      await snap('voice-hands-free');
    } else if (test === 'wake-stream') {
      check('wake-listening', await waitFor(wakeListening), text().slice(0, 160));
      say('speak');
      await sleep(speechMs + 500);
      const stats = await control('wake');
      check('key-first', stats.firstMessage?.key === key, JSON.stringify(stats.firstMessage));
      check('frames-16k', stats.frames >= 3 && stats.bytes % 2 === 0, `${stats.frames} frames, ${stats.bytes} bytes`);
      say('measure wake');
      check('frames-not-silent', stats.peak > 3000, `peak ${stats.peak}`);
      say(`figure wake-peak ${stats.peak} over ${stats.frames} frames`);
    } else if (test === 'global-key') {
      // Talk from anywhere: another program has the focus; hold the keys, speak, let go.
      const events = [];
      await Promise.all(['talk:down', 'talk:up'].map((name) => window.kestoHost.listen(name, (e) => events.push(e.event))));
      document.querySelector('.rail [aria-label="Settings"]')?.click();
      await waitFor(() => document.querySelector('.settings-page') !== null, 5000);
      [...document.querySelectorAll('.settings-tab')].find((tab) => tab.textContent.trim() === 'VOICE')?.click();
      await waitFor(() => document.querySelector('.settings-keys') !== null, 5000);
      await sleep(1000);
      const row = document.querySelector('.settings-keys')?.closest('.settings-row');
      check('talk-key-bound', row?.querySelector('.settings-state.on') && !row.querySelector('[role="alert"]'), row?.textContent);
      document.querySelector('.rail [aria-label="Settings"]')?.click();
      say('focus-other');
      say('key-down ctrl+alt+space');
      const pressedAt = Date.now();
      check('recording-opens', await waitFor(() => document.querySelector('.mic-btn.recording') !== null, 20000));
      say(`figure press-to-recording ${Date.now() - pressedAt} ms`);
      say('speak');
      await sleep(speechMs + 700);
      say('key-up ctrl+alt+space');
      const sent = async () => (await runs()).filter((run) => run.input === transcript).length;
      check('message-sent', await waitFor(async () => (await sent()) > 0, 30000), JSON.stringify(await runs()));
      check('reply-synthesised', await waitFor(async () => (await requests('/tts')).length > 0, 30000));
      await sleep(1000);
      check('sent-once', (await sent()) === 1 && events.join() === 'talk:down,talk:up', `${await sent()} ${events}`);
      check('window-not-raised', !document.hasFocus());
      check('no-notice', !/Speech:|Microphone:/.test(text()), text().slice(0, 200));
      await snap('voice-global-key');
    } else if (test === 'speech') {
      check('wake-listening', await waitFor(wakeListening), text().slice(0, 160));
      await control('next-run', { reply: 'Here is your day. You have three meetings, and the first one starts at ten.' });
      say('listen');
      await control('wake', { command: 'What is on my calendar today?' });
      check('reply-synthesised', await waitFor(async () => (await requests('/tts')).length > 0, 30000));
      const levels = window.kestoProbeLevels;
      check('level-meter-moves', await waitFor(() => levels.peak > 0.1, 30000),
        `peak ${levels.peak}, media ${JSON.stringify(window.kestoProbeMedia)}, ${text().slice(0, 160)}`);
      say(`figure speech-level-peak ${levels.peak.toFixed(2)}`);
      await snap('voice-speech');
      await waitFor(() => wakeListening() && levels.last < 0.01, 30000);
    }
  } catch (error) {
    check('no-exception', false, String(error && error.stack || error));
  }
  await sleep(1500);
  say('quit');
})();
