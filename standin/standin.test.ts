// @vitest-environment node
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { request } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { once } from 'node:events';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import WebSocket from 'ws';
import { appendToLog, LOG_LIMIT } from './control.ts';
import { startStandin, WAKE_KEY_TIMEOUT_CODE, WAKE_UNAUTHORIZED_CODE, type Standin } from './server.ts';
import { toneWav } from './speech.ts';

/** One second of a 440 Hz tone as a 16 kHz 16-bit mono WAV. */
function toneWav16k(): Buffer {
  const samples = Buffer.alloc(32000);
  for (let i = 0; i < 16000; i++) samples.writeInt16LE(Math.round(Math.sin((2 * Math.PI * 440 * i) / 16000) * 9000), i * 2);
  const header = Buffer.from(toneWav('').subarray(0, 44));
  header.writeUInt32LE(36 + samples.length, 4);
  header.writeUInt32LE(16000, 24);
  header.writeUInt32LE(32000, 28);
  header.writeUInt32LE(samples.length, 40);
  return Buffer.concat([header, samples]);
}

let standin: Standin;
const auth = () => ({ Authorization: `Bearer ${standin.key}` });
const WAKE_KEY_WAIT_MS = 300;

beforeAll(async () => {
  standin = await startStandin({ port: 0, key: 'test-key', deltaDelayMs: 0, wakeKeyWaitMs: WAKE_KEY_WAIT_MS });
});
afterAll(() => standin.close());
// Every test starts from the sample data, whatever the one before it changed.
beforeEach(() => standin.control.reset());
afterEach(() => standin.control.dropWakeSockets());

function call(method: string, path: string, body?: unknown): Promise<Response> {
  const init: RequestInit = { method, headers: auth() };
  if (body instanceof FormData) init.body = body;
  else if (body !== undefined) {
    init.body = JSON.stringify(body);
    init.headers = { ...auth(), 'Content-Type': 'application/json' };
  }
  return fetch(standin.url + path, init);
}

/** Reads server-sent events one at a time from a run's stream. */
async function* events(response: Response): AsyncGenerator<Record<string, unknown>> {
  const reader = response.body!.pipeThrough(new TextDecoderStream()).getReader();
  let buffer = '';
  for (;;) {
    const { value, done } = await reader.read();
    if (done) return;
    buffer += value;
    let end: number;
    while ((end = buffer.indexOf('\n\n')) >= 0) {
      const data = /^data: (.*)$/m.exec(buffer.slice(0, end))?.[1];
      buffer = buffer.slice(end + 2);
      if (data) yield JSON.parse(data);
    }
  }
}

async function startRun(input: string): Promise<{ id: string; stream: AsyncGenerator<Record<string, unknown>> }> {
  const started = await call('POST', '/core/v1/runs', { input, conversation_history: [] });
  const { run_id } = (await started.json()) as { run_id: string };
  const response = await call('GET', `/core/v1/runs/${run_id}/events`);
  expect(response.headers.get('content-type')).toMatch(/^text\/event-stream/);
  return { id: run_id, stream: events(response) };
}

describe('endpoints', () => {
  const upload = (field: string, name: string, text: string) => {
    const form = new FormData();
    form.append(field, new Blob([text], { type: 'text/plain' }), name);
    return form;
  };

  it.each([
    ['GET', '/core/v1/models', undefined, 200, (b: any) => expect(b.data[0].id).toBeTypeOf('string')],
    ['GET', '/state?refresh=1', undefined, 200, (b: any) => {
      expect(b.tandeo.today.current.stars_eur_estimate).toBeTypeOf('number');
      expect(b.trend.length).toBeGreaterThan(1);
      expect(b.calendar.some((e: any) => e.error)).toBe(true);
      expect(new Set(b.sources.map((s: any) => s.type))).toEqual(new Set(['db', 'google', 'api']));
    }],
    ['GET', '/appconfig', undefined, 200, (b: any) => expect(b.onboarded).toBe(true)],
    ['GET', '/cron', undefined, 200, (b: any) => expect(b[0]).toHaveProperty('next_run')],
    ['POST', '/cron/weekly-report/pause', undefined, 200, () => undefined],
    ['POST', '/cron/nope/pause', undefined, 404, (b: any) => expect(b.detail).toContain('nope')],
    ['GET', '/mcp', undefined, 200, (b: any) => expect(b.some((c: any) => c.auth === 'oauth' && c.needs.length === 0)).toBe(true)],
    ['POST', '/mcp/stripe/install', { keys: {} }, 400, (b: any) => expect(b.detail).toBe('STRIPE_SECRET_KEY is required for stripe')],
    ['POST', '/mcp/stripe/install', { keys: { STRIPE_SECRET_KEY: 'sk' } }, 200, () => undefined],
    ['POST', '/mcp/linear/login', undefined, 200, () => undefined],
    ['GET', '/runs?days=7', undefined, 200, (b: any) => expect(b.map((r: any) => r.status)).toContain('failed')],
    ['GET', '/memories', undefined, 200, (b: any) => expect(b.items[0]).toHaveProperty('key')],
    ['POST', '/goals', { text: 'Ship it' }, 200, (b: any) => expect(b.note).toContain('Ship it')],
    ['POST', '/goals/action', { action: 'explode' }, 400, () => undefined],
    ['GET', '/rules', undefined, 200, (b: any) => expect(b.rules.length).toBeGreaterThan(0)],
    ['POST', '/rules/remove', { pattern: 'gmail_search *' }, 200, () => undefined],
    ['GET', '/specialists', undefined, 200, (b: any) => expect(b.specialists[0].palette).toHaveLength(2)],
    ['POST', '/documents', upload('file', 'notes ü?.md', '# hi'), 200, (b: any) => expect(b.name).toBe('notes __.md')],
    ['GET', '/documents/pricing-notes.md/text', undefined, 200, (b: any) => expect(b.text).toContain('# Pricing notes')],
    ['GET', '/documents/agency-contract.pdf/text', undefined, 415, (b: any) => expect(b.detail).toBe('no text preview for this file type')],
    ['DELETE', '/documents/kpis-2025.csv', undefined, 200, () => undefined],
    ['DELETE', '/documents/notes.md', undefined, 404, (b: any) => expect(b.detail).toContain('notes.md')],
    ['POST', '/sources', { type: 'api', id: 'crm', name: 'CRM', business: '', admin_url: '', base_url: 'https://crm.example', header_name: '', header_value: 'x', account: '' }, 200, (b: any) => expect(b.id).toBe('crm')],
    ['POST', '/sources/tandeo-db/test', undefined, 200, (b: any) => expect(b.detail).toBeTypeOf('string')],
    ['POST', '/sources/plumora-api/test', undefined, 502, (b: any) => expect(b.detail).toContain('503')],
    ['POST', '/sources', { type: 'db', id: 'x', admin_url: '' }, 400, (b: any) => expect(b.detail).toContain('admin_url')],
    ['GET', '/operator/roles', undefined, 200, (b: any) => expect(Object.keys(b).sort()).toEqual(['builder', 'orchestrator-deliver', 'orchestrator-plan', 'researcher', 'reviewer', 'strategist'])],
    ['POST', '/missions', { brief: '  Write a report  ', business: 'Tandeo' }, 200, (b: any) => {
      expect(b).toMatchObject({ brief: 'Write a report', business: 'Tandeo', status: 'planning' });
      expect(b.id && b.created && b.title).toBeTruthy();
    }],
    ['GET', '/nowhere', undefined, 404, () => undefined],
  ])('%s %s answers %#', async (method, path, body, status, check) => {
    const response = await call(method, path, body);
    expect(response.status).toBe(status);
    check(await response.json());
  });

  it('keeps no secret in its request log, while the routes still get every value', async () => {
    const adminUrl = 'postgres://admin:pa55word@db.shop:5432/shop';
    const added = await call('POST', '/sources', { type: 'db', id: 'shop', name: 'Shop', admin_url: adminUrl, header_value: '' });
    const installed = await call('POST', '/mcp/stripe/install', { keys: { STRIPE_SECRET_KEY: 'sk_live_42' } });
    const withHeader = await call('POST', '/sources', { type: 'api', id: 'crm', base_url: 'https://crm.example', header_value: 'Bearer crm-token' });
    expect([added.status, installed.status, withHeader.status]).toEqual([200, 200, 200]);

    const log = standin.control.requests();
    const stored = JSON.stringify(log);
    for (const secret of [standin.key, 'pa55word', 'sk_live_42', 'crm-token']) expect(stored).not.toContain(secret);
    expect(log.map((request) => [request.headers.authorization, request.body])).toEqual([
      ['[redacted]', { type: 'db', id: 'shop', name: 'Shop', admin_url: '[redacted]', header_value: '' }],
      ['[redacted]', { keys: { STRIPE_SECRET_KEY: '[redacted]' } }],
      ['[redacted]', { type: 'api', id: 'crm', base_url: 'https://crm.example', header_value: '[redacted]' }],
    ]);
  });

  it('keeps changes for the life of the process', async () => {
    await call('POST', '/cron/weekly-report/pause');
    await call('POST', '/sources', { type: 'api', id: 'crm', base_url: 'https://crm.example' });
    const cron = (await (await call('GET', '/cron')).json()) as Array<{ id: string; enabled: boolean }>;
    expect(cron.find((c) => c.id === 'weekly-report')?.enabled).toBe(false);
    const state = (await (await call('GET', '/state')).json()) as { sources: Array<{ id: string }> };
    expect(state.sources.map((s) => s.id)).toContain('crm');
    const [mission] = (await (await call('GET', '/missions')).json()) as Array<Record<string, unknown>>;
    await call('PUT', `/missions/${mission.id}`, { ...mission, id: 'forged', created: 'x', status: 'done' });
    const [saved] = (await (await call('GET', '/missions')).json()) as Array<Record<string, unknown>>;
    expect(saved).toMatchObject({ id: mission.id, created: mission.created, status: 'done' });
  });

  describe('transcribes only a recording it can decode', () => {
    beforeEach(() => standin.control.setTranscript('How are we doing today?'));
    const tone = toneWav('a few words of speech');
    const silence = Buffer.from(tone);
    silence.fill(0, 44);
    const headerOnly = Buffer.from(tone.subarray(0, 44));
    headerOnly.writeUInt32LE(0, 40);
    const webm = Buffer.from([0x1a, 0x45, 0xdf, 0xa3, 0x9f, 0x42, 0x86, 0x81, 0x01]);
    const mp4 = Buffer.concat([Buffer.from([0, 0, 0, 0x18]), Buffer.from('ftypisom')]);
    const form = (field: string, name: string, data: Buffer) => {
      const body = new FormData();
      body.append(field, new Blob([new Uint8Array(data)]), name);
      return body;
    };

    it.each([
      ['a WAV with sound', form('audio', 'a.wav', tone), 200, 'How are we doing today?'],
      ['a WAV of digital silence', form('audio', 'a.wav', silence), 200, ''],
      ['a webm recording', form('audio', 'a.webm', webm), 200, 'How are we doing today?'],
      ['an mp4 recording', form('audio', 'a.m4a', mp4), 200, 'How are we doing today?'],
      ['an empty upload', form('audio', 'a.m4a', Buffer.alloc(0)), 400, 'the recording is empty'],
      ['a WAV header without samples', form('audio', 'a.wav', headerOnly), 400, 'WAV file holds no samples'],
      ['a WAV cut after its format', form('audio', 'a.wav', tone.subarray(0, 36)), 400, 'WAV file has no data block'],
      ['text named as WAV', form('audio', 'a.wav', Buffer.from('pcm samples')), 400, 'not a WAV file (no RIFF/WAVE header)'],
      ['text named as webm', form('audio', 'a.webm', Buffer.from('pcm samples')), 400, 'not a webm file'],
      ['a WAV named as mp4', form('audio', 'a.m4a', tone), 400, 'not an mp4 file'],
      ['an unknown container', form('audio', 'a.ogg', tone), 400, 'cannot decode audio named "a.ogg"'],
      ['no audio part', form('other', 'a.wav', tone), 400, 'an audio part is required'],
    ])('%s', async (_case, body, status, answer) => {
      const response = await call('POST', '/stt', body);
      expect(response.status).toBe(status);
      expect(await response.json()).toEqual(status === 200 ? { text: answer } : { detail: answer });
    });
  });

  describe('hears what a recording says when no transcript is scripted', () => {
    const said = 'set a timer for ten minutes';
    // Without dither the samples, and so the words the recogniser reads, are the same every run.
    const spoken = (rate: number) => {
      const folder = mkdtempSync(join(tmpdir(), 'standin-test-'));
      try {
        execFileSync('espeak-ng', ['-v', 'en-us+klatt', '-s', '140', '-w', join(folder, 'said.wav'), said]);
        execFileSync('sox', ['-D', join(folder, 'said.wav'), '-r', String(rate), '-c', '1', '-b', '16', join(folder, 'a.wav')]);
        return readFileSync(join(folder, 'a.wav'));
      } finally {
        rmSync(folder, { recursive: true, force: true });
      }
    };
    const upload = async (wav: Buffer) => {
      const body = new FormData();
      body.append('audio', new Blob([new Uint8Array(wav)]), 'a.wav');
      return ((await (await call('POST', '/stt', body)).json()) as { text: string }).text;
    };

    it('recognises the words of 16 kHz speech', async () => {
      const heard = (await upload(spoken(16000))).split(' ');
      expect(said.split(' ').filter((word) => heard.includes(word)).length).toBeGreaterThanOrEqual(5);
    }, 30_000);

    it.each([
      ['16 kHz sound without speech', toneWav16k(), ''],
      ['a format the recogniser does not read (22.05 kHz)', toneWav('a few words'), 'How are we doing today?'],
    ])('%s', async (_case, wav, answer) => {
      expect(await upload(wav)).toBe(answer);
    }, 30_000);
  });

  it('answers speech as WAV', async () => {
    const response = await call('POST', '/tts', { text: 'Hello there.' });
    expect(response.headers.get('content-type')).toBe('audio/wav');
    const wav = Buffer.from(await response.arrayBuffer());
    expect(wav.toString('latin1', 0, 4)).toBe('RIFF');
    expect(wav.readUInt32LE(4)).toBe(wav.length - 8);
  });

  it('refuses requests without the key', async () => {
    expect((await fetch(`${standin.url}/state`)).status).toBe(401);
    expect((await fetch(`${standin.url}/core/v1/models`, { headers: { Authorization: 'Bearer wrong' } })).status).toBe(401);
  });

  it('refuses a caller without the key before reading its body', async () => {
    // The body is announced but never finished: only an answer that does not wait for it arrives.
    const upload = request(`${standin.url}/stt`, {
      method: 'POST',
      headers: { Authorization: 'Bearer wrong', 'Content-Type': 'application/octet-stream', 'Content-Length': String(64 << 20) },
    });
    upload.on('error', () => {});
    upload.write(Buffer.alloc(64 << 10));
    const [response] = (await once(upload, 'response')) as [import('node:http').IncomingMessage];
    expect(response.statusCode).toBe(401);
    expect(response.headers.connection).toBe('close');
    upload.destroy();
    expect(standin.control.requests({ path: '/stt' })).toEqual([expect.objectContaining({ method: 'POST', body: undefined })]);
  });

  it.each([
    ["the app's own scheme", 'kesto://localhost', true],
    ['the development server', 'http://127.0.0.1:1420', true],
    ['a page served on localhost', 'http://localhost:5173', true],
    ['a page on the IPv6 loopback', 'http://[::1]:8080', true],
    ['another site', 'https://example.com', false],
    ['a site whose name begins like the loopback', 'http://127.0.0.1.example.com', false],
    ['an opaque origin', 'null', false],
  ])('answers CORS only to the app: %s', async (_, origin, allowed) => {
    const answer = await fetch(`${standin.url}/state`, { headers: { ...auth(), Origin: origin } });
    expect(answer.status).toBe(200);
    expect(answer.headers.get('access-control-allow-origin')).toBe(allowed ? origin : null);
    const preflight = await fetch(`${standin.url}/core/v1/runs`, {
      method: 'OPTIONS',
      headers: { Origin: origin, 'Access-Control-Request-Method': 'POST', 'Access-Control-Request-Headers': 'authorization' },
    });
    expect(preflight.status).toBe(allowed ? 204 : 403);
    expect(preflight.headers.get('access-control-allow-origin')).toBe(allowed ? origin : null);
    expect(preflight.headers.get('access-control-allow-headers')).toBe(allowed ? 'Authorization, Content-Type, Accept' : null);
  });

  it('keeps only the newest entries of its logs', () => {
    const log: number[] = [];
    for (let n = 1; n <= LOG_LIMIT + 5; n++) appendToLog(log, n);
    expect(log).toHaveLength(LOG_LIMIT);
    expect([log[0], log.at(-1)]).toEqual([6, LOG_LIMIT + 5]);
  });
});

describe('runs', () => {
  it('streams, waits on approval and completes', async () => {
    const { id, stream } = await startRun('Please approve sending the report');
    const seen: string[] = [];
    for await (const event of stream) {
      seen.push(String(event.event));
      if (event.event === 'approval.request') {
        expect(event.choices).toEqual(['once', 'always', 'deny']);
        expect((await call('POST', `/core/v1/runs/${id}/approval`, { choice: 'once' })).status).toBe(200);
      }
      if (event.event === 'run.completed') expect(event.output).toContain('on its way');
    }
    expect(seen.indexOf('approval.request')).toBeGreaterThan(seen.indexOf('message.delta'));
    expect(seen.slice(seen.indexOf('approval.request') + 1, -1)).toEqual(expect.arrayContaining(['tool.started', 'message.delta']));
    expect(seen.at(-1)).toBe('run.completed');
    expect(standin.control.approvals().at(-1)).toMatchObject({ runId: id, choice: 'once' });
  });

  it.each([
    ['failed', 'run.failed'],
    ['cancelled', 'run.cancelled'],
    ['dropped', 'message.delta'],
  ] as const)('plays the %s scenario', async (name, last) => {
    standin.control.nextRun(name);
    const { stream } = await startRun('hello');
    const seen: string[] = [];
    for await (const event of stream) seen.push(String(event.event));
    expect(seen.at(-1)).toBe(last);
  });

  it('holds a run at a waitFor step until released', async () => {
    standin.control.nextRun({ steps: [{ text: 'before ' }, { waitFor: 'rest' }, { text: 'after' }] });
    const { stream } = await startRun('hello');
    const seen: string[] = [];
    let released = false;
    for await (const event of stream) {
      seen.push(`${String(event.delta ?? event.event)}${released ? '' : ' (held)'}`);
      if (event.delta === 'before ') {
        setTimeout(() => {
          released = true;
          standin.control.release('rest');
        }, 50);
      }
    }
    expect(seen).toEqual(['before  (held)', 'after', 'run.completed']);
  });

  it('refuses a start when told to, then runs normally again', async () => {
    standin.control.failNextRun(429);
    expect((await call('POST', '/core/v1/runs', { input: 'hi' })).status).toBe(429);
    expect((await call('POST', '/core/v1/runs', { input: 'hi' })).status).toBe(200);
  });

  it('ends a run waiting on approval with run.cancelled when stopped', async () => {
    standin.control.nextRun('approval');
    const { id, stream } = await startRun('x');
    const seen: string[] = [];
    for await (const event of stream) {
      seen.push(String(event.event));
      if (event.event === 'approval.request') await call('POST', `/core/v1/runs/${id}/stop`, {});
    }
    expect(seen.at(-1)).toBe('run.cancelled');
  });
});

describe('mission roles', () => {
  const builderInput = 'Operator role: builder\nYou are the builder. Mission brief: Write the May update\nYour task: Write it.';
  const eventsOf = async (input: string, onEvent: (event: Record<string, unknown>, id: string) => Promise<void> = async () => {}) => {
    const { id, stream } = await startRun(input);
    const seen: Array<Record<string, unknown>> = [];
    for await (const event of stream) {
      seen.push(event);
      await onEvent(event, id);
    }
    return seen;
  };
  const names = (events: Array<Record<string, unknown>>) => [...new Set(events.map((event) => String(event.event)))];

  it('answers the plan with a JSON object inside prose, streamed a few words at a time', async () => {
    const events = await eventsOf('Operator role: orchestrator-plan\nBrief:\nWrite the May update\nEnd of brief.');
    const text = String(events.at(-1)?.output);
    expect(text.indexOf('{')).toBeGreaterThan(0);
    expect(JSON.parse(text.slice(text.indexOf('{'), text.lastIndexOf('}') + 1))).toMatchObject({ title: 'Write the May update', builder: expect.any(String) });
    const deltas = events.filter((event) => event.event === 'message.delta').map((event) => String(event.delta));
    expect(deltas.some((delta) => delta.trim().split(/\s+/).length > 1)).toBe(true);
  });

  it.each([
    ['a failure', { end: 'failed', error: 'builder crashed' }, ['message.delta', 'run.failed'], { error: 'builder crashed' }],
    ['a cancellation at the Core', { end: 'cancelled' }, ['message.delta', 'run.cancelled'], {}],
    ['a stream without a completion', { end: 'close' }, ['message.delta'], { event: 'message.delta' }],
  ] as const)('plays %s scripted for the role\'s next run only', async (_, control, seen, last) => {
    standin.control.scriptRole('builder', control);
    const scripted = await eventsOf(builderInput);
    expect(names(scripted)).toEqual(seen);
    expect(scripted.at(-1)).toMatchObject(last);
    expect(names(await eventsOf(builderInput))).toEqual(['message.delta', 'run.completed']);
  });

  it('asks a scripted approval before the answer and goes on once it is given', async () => {
    standin.control.scriptRole('builder', { approval: { description: 'Upload the update?' } });
    const events = await eventsOf(builderInput, async (event, id) => {
      if (event.event === 'approval.request') await call('POST', `/core/v1/runs/${id}/approval`, { choice: 'once' });
    });
    expect(names(events)).toEqual(['approval.request', 'message.delta', 'run.completed']);
    expect(events[0]).toMatchObject({ description: 'Upload the update?', choices: ['once', 'always', 'deny'] });
  });

  it('refuses a script for an unknown role or end', async () => {
    expect(() => standin.control.scriptRole('designer', {})).toThrow(/role must be one of/);
    const answers = await Promise.all([
      call('POST', '/_control/mission-role', { role: 'designer' }),
      call('POST', '/_control/mission-role', { role: 'builder', end: 'exploded' }),
      call('POST', '/_control/mission-role', { role: 'builder', approval: { choices: 'once' } }),
      call('POST', '/_control/mission-role', { role: 'reviewer', deltaDelayMs: 0, approval: { description: 'Ok?' } }),
    ]);
    expect(answers.map((answer) => answer.status)).toEqual([400, 400, 400, 200]);
    standin.control.reset();
  });
});

describe('wake socket', () => {
  function open(firstMessage: string): Promise<{ ws: WebSocket; closed: Promise<number>; messages: string[] }> {
    const ws = new WebSocket(`${standin.url.replace('http', 'ws')}/wake/ws`);
    const messages: string[] = [];
    ws.on('message', (data) => messages.push(data.toString()));
    const closed = new Promise<number>((resolve) => ws.on('close', (code) => resolve(code)));
    return new Promise((resolve) =>
      ws.on('open', () => {
        ws.send(firstMessage);
        resolve({ ws, closed, messages });
      }),
    );
  }

  it('closes when the first message lacks the key', async () => {
    const { closed } = await open(JSON.stringify({ key: 'wrong' }));
    expect(await closed).toBe(WAKE_UNAUTHORIZED_CODE);
  });

  it('closes a socket whose first message does not come in time', async () => {
    const ws = new WebSocket(`${standin.url.replace('http', 'ws')}/wake/ws`);
    const opened = Date.now();
    const [code] = (await once(ws, 'close')) as [number];
    expect(code).toBe(WAKE_KEY_TIMEOUT_CODE);
    expect(Date.now() - opened).toBeGreaterThanOrEqual(WAKE_KEY_WAIT_MS - 50);
    await expect.poll(() => standin.control.wakeStats().clients).toBe(0);
  });

  it('counts PCM frames with their loudest sample and delivers wake and error events', async () => {
    const { ws, messages, closed } = await open(JSON.stringify({ key: 'test-key' }));
    await expect.poll(() => standin.control.wakeStats().listening).toBe(1);
    ws.send(new Uint8Array(2730));
    ws.send(new Int16Array([5, -12000, 300]));
    await expect.poll(() => standin.control.wakeStats().frames).toBe(2);
    expect(standin.control.wakeStats()).toMatchObject({ bytes: 2736, peak: 12000 });
    standin.control.emitWake('what is on my calendar');
    standin.control.emitWakeError('detector restarting');
    await expect.poll(() => messages.length).toBe(2);
    expect(messages.map((m) => JSON.parse(m))).toEqual([
      { event: 'wake', command: 'what is on my calendar' },
      { event: 'error', message: 'detector restarting' },
    ]);
    standin.control.dropWakeSockets();
    await closed;
  });
});

describe('faults', () => {
  const rules = { rules: ['gmail_search *', 'business_sql SELECT *', 'telegram_send --chat briefing *'] };
  const rulesBytes = JSON.stringify(rules).length;
  const control = (path: string, body?: unknown) => call('POST', `/_control/${path}`, body);

  /** How a GET of the rules ends: status, body as received (or the reading's failure) and time. */
  async function readRules(): Promise<{ status: number; body: string; ms: number }> {
    const started = performance.now();
    try {
      const response = await fetch(`${standin.url}/rules`, { headers: auth(), signal: AbortSignal.timeout(1000) });
      const body = await response.text().catch((error: Error) => `failed: ${error.name}`);
      return { status: response.status, body, ms: performance.now() - started };
    } catch (error) {
      return { status: 0, body: `failed: ${(error as Error).name}`, ms: performance.now() - started };
    }
  }

  it.each<[string, Record<string, unknown>, (seen: Awaited<ReturnType<typeof readRules>>) => void]>([
    ['hang: never answered', { kind: 'hang' }, (seen) => expect(seen.body).toBe('failed: TimeoutError')],
    [
      'slow: every byte arrives, one at a time',
      { kind: 'slow', byteDelayMs: 1 },
      (seen) => {
        expect(JSON.parse(seen.body)).toEqual(rules);
        expect(seen.ms).toBeGreaterThan(rulesBytes);
      },
    ],
    [
      'drop: the head and half a body, then the connection is gone',
      { kind: 'drop' },
      (seen) => expect([seen.status, seen.body]).toEqual([200, 'failed: TypeError']),
    ],
    ['error: a 500 with a detail', { kind: 'error' }, (seen) => expect([seen.status, JSON.parse(seen.body)]).toEqual([500, { detail: 'stand-in fault' }])],
    [
      'garbage: a 200 whose body is not JSON',
      { kind: 'garbage' },
      (seen) => {
        expect(seen.status).toBe(200);
        expect(() => JSON.parse(seen.body)).toThrow();
      },
    ],
  ])('%s, until cleared; the control interface stays answering', async (_, fault, check) => {
    expect((await control('fault', fault)).status).toBe(200);
    check(await readRules());
    expect((await call('GET', '/_control/runs')).status).toBe(200);
    expect((await control('fault/clear')).status).toBe(200);
    const after = await readRules();
    expect([after.status, JSON.parse(after.body)]).toEqual([200, rules]);
  });

  it('refuses a fault it does not know', async () => {
    expect((await control('fault', { kind: 'fire' })).status).toBe(400);
  });

  it('restarts: streams are cut, nothing answers for a while, then the data is as it was', async () => {
    await call('POST', '/rules/remove', { pattern: 'gmail_search *' });
    standin.control.setDeltaDelay(1000);
    const { stream } = await startRun('hello');
    const reading = stream.next().catch((error: Error) => error);
    expect((await control('restart', { ms: 300 })).status).toBe(200);
    expect(await reading).toBeInstanceOf(Error);
    expect((await readRules()).status).toBe(0);
    await new Promise((resolve) => setTimeout(resolve, 500));
    expect(JSON.parse((await readRules()).body)).toEqual({ rules: rules.rules.slice(1) });
  });
});

it('closes every connection at once and can start again on the same port', async () => {
  const own = await startStandin({ port: 0, key: 'k', deltaDelayMs: 1000 });
  const started = await fetch(`${own.url}/core/v1/runs`, {
    method: 'POST',
    headers: { Authorization: 'Bearer k', 'Content-Type': 'application/json' },
    body: JSON.stringify({ input: 'hello' }),
  });
  const { run_id } = (await started.json()) as { run_id: string };
  const stream = await fetch(`${own.url}/core/v1/runs/${run_id}/events`, { headers: { Authorization: 'Bearer k' } });
  const reading = stream.text().catch((error: Error) => error);
  await own.close();
  expect(await reading).toBeInstanceOf(Error);
  const again = await startStandin({ port: own.port, key: 'k' });
  expect((await fetch(`${again.url}/core/v1/models`, { headers: { Authorization: 'Bearer k' } })).status).toBe(200);
  await again.close();
});
