// The Bridge's request client for what the main screen uses from its start: each operation a single
// request that yields its reply or fails with the operation's own text (a transport failure passes
// on the platform's, a service that did not answer by the deadline says so). The panels' operations
// are in bridgePanels.ts, fetched with the panels.
import type { Settings } from '../foundation/settings.ts';
import {
  readAppConfig,
  readAutomation,
  readBridgeState,
  readCustomSpecialist,
  type AppConfig,
  type Automation,
  type AutomationAction,
  type BridgeState,
  type CustomSpecialist,
} from './records.ts';
import { callBridge, detailOr, readLenientJson, segment } from './request.ts';
import { act, ask, readTextReply, type FailureText } from './bridgeReplies.ts';
import { keyed, listOf, record } from './wire.ts';

const readSpecialists = record({ specialists: listOf(keyed('id', readCustomSpecialist)) });

// Dashboard and voice

export async function fetchState(settings: Settings, fresh: boolean, signal: AbortSignal): Promise<BridgeState> {
  const path = fresh ? '/state?refresh=1' : '/state';
  return ask(settings, path, { signal }, (status) => `Bridge ${status}`, readBridgeState);
}

/** The Bridge picks the decoder by the file name's extension. */
export function recordingFileName(mediaType: string): string {
  const type = mediaType.toLowerCase();
  if (type.includes('webm')) return 'a.webm';
  if (type.includes('mp4')) return 'a.m4a';
  return 'a.wav';
}

/** The recording's words, trimmed; empty when nothing was understood. */
export async function transcribeAudio(settings: Settings, recording: Blob, signal: AbortSignal): Promise<string> {
  const form = new FormData();
  form.append('audio', recording, recordingFileName(recording.type));
  const reply = await ask(settings, '/stt', { method: 'POST', form, signal }, (status) => `STT ${status}`, readTextReply);
  return reply.text.trim();
}

/** Spoken audio for the text, as encoded bytes ready for decoding. */
export function synthesizeSpeech(settings: Settings, text: string, signal: AbortSignal): Promise<ArrayBuffer> {
  return callBridge(settings, '/tts', { method: 'POST', json: { text }, signal }, async (response) => {
    if (!response.ok) throw new Error(detailOr(await readLenientJson(response), `TTS ${response.status}`));
    return response.arrayBuffer();
  });
}

// Application profile

export async function fetchAppConfig(settings: Settings, signal: AbortSignal): Promise<AppConfig> {
  return ask(settings, '/appconfig', { signal }, (status) => `Config ${status}`, readAppConfig);
}

// Automations, runs and goals

export async function fetchAutomations(settings: Settings, signal: AbortSignal): Promise<readonly Automation[]> {
  return ask(settings, '/cron', { signal }, (status) => `Werk ${status}`, listOf(keyed('id', readAutomation)));
}

export function runAutomationAction(
  settings: Settings,
  id: string,
  action: AutomationAction,
  signal: AbortSignal,
): Promise<void> {
  const path = `/cron/${segment(id)}/${action}`;
  return act(settings, path, { method: 'POST', signal }, (status) => `${action} failed (${status})`);
}

// Custom specialists

export async function fetchSpecialists(settings: Settings, signal: AbortSignal): Promise<readonly CustomSpecialist[]> {
  const failure: FailureText = (status) => `specialists failed (${status})`;
  return (await ask(settings, '/specialists', { signal }, failure, readSpecialists)).specialists;
}

export function deleteSpecialist(settings: Settings, id: string, signal: AbortSignal): Promise<void> {
  const path = `/specialists/${segment(id)}`;
  return act(settings, path, { method: 'DELETE', signal }, (status) => `delete failed (${status})`);
}
