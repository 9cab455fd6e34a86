// The Bridge's request client: one function per operation, each a single request that yields its
// reply or fails with the operation's own text (a transport failure passes on the platform's).
import type { Settings } from '../foundation/settings.ts';
import type {
  AppConfig,
  Automation,
  AutomationAction,
  BridgeState,
  CatalogEntry,
  CustomSpecialist,
  DocumentEntry,
  Goal,
  GoalAction,
  MemoryEntry,
  RunRecord,
  SourceForm,
  SourceReply,
} from './records.ts';
import { callBridge, detailOr, discard, readJson, readLenientJson, segment, type Call } from './request.ts';
import { asList, asRecord, textOf, type WireRecord } from './wire.ts';

type FailureText = (status: number) => string;

async function succeeded(response: Response, failure: FailureText): Promise<Response> {
  if (response.ok) return response;
  discard(response);
  throw new Error(failure(response.status));
}

/** An operation with a strict JSON reply. */
async function ask(settings: Settings, path: string, call: Call, failure: FailureText): Promise<unknown> {
  return readJson(await succeeded(await callBridge(settings, path, call), failure));
}

/** An operation whose reply is not read. */
async function act(settings: Settings, path: string, call: Call, failure: FailureText): Promise<void> {
  discard(await succeeded(await callBridge(settings, path, call), failure));
}

/** An operation with a lenient reply, whose `detail` also explains a refusal. */
async function actExplained(settings: Settings, path: string, call: Call, failure: FailureText): Promise<WireRecord> {
  const response = await callBridge(settings, path, call);
  const reply = await readLenientJson(response);
  if (!response.ok) throw new Error(detailOr(reply, failure(response.status)));
  return reply;
}

// Dashboard and voice

export async function fetchState(settings: Settings, fresh: boolean, signal: AbortSignal): Promise<BridgeState> {
  const path = fresh ? '/state?refresh=1' : '/state';
  return asRecord(await ask(settings, path, { signal }, (status) => `Bridge ${status}`)) as BridgeState;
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
  const reply = await ask(settings, '/stt', { method: 'POST', form, signal }, (status) => `STT ${status}`);
  return textOf(asRecord(reply).text).trim();
}

/** Spoken audio for the text, as encoded bytes ready for decoding. */
export async function synthesizeSpeech(settings: Settings, text: string, signal: AbortSignal): Promise<ArrayBuffer> {
  const response = await callBridge(settings, '/tts', { method: 'POST', json: { text }, signal });
  if (!response.ok) throw new Error(detailOr(await readLenientJson(response), `TTS ${response.status}`));
  return response.arrayBuffer();
}

// Sources

export async function addSource(settings: Settings, form: SourceForm, signal: AbortSignal): Promise<SourceReply> {
  const call: Call = { method: 'POST', json: form, signal };
  return actExplained(settings, '/sources', call, (status) => `Adding failed (${status})`);
}

export async function testSource(settings: Settings, id: string, signal: AbortSignal): Promise<SourceReply> {
  const path = `/sources/${segment(id)}/test`;
  return actExplained(settings, path, { method: 'POST', signal }, (status) => `Test failed (${status})`);
}

export function removeSource(settings: Settings, id: string, signal: AbortSignal): Promise<void> {
  const path = `/sources/${segment(id)}`;
  return act(settings, path, { method: 'DELETE', signal }, (status) => `Removal failed (${status})`);
}

// Application profile

export async function fetchAppConfig(settings: Settings, signal: AbortSignal): Promise<AppConfig> {
  return asRecord(await ask(settings, '/appconfig', { signal }, (status) => `Config ${status}`)) as AppConfig;
}

/** Writes the whole profile back, members this version does not know included. */
export async function saveAppConfig(settings: Settings, config: AppConfig, signal: AbortSignal): Promise<void> {
  await ask(settings, '/appconfig', { method: 'PUT', json: config, signal }, (status) => `Config opslaan ${status}`);
}

// Automations, runs and goals

export async function fetchAutomations(settings: Settings, signal: AbortSignal): Promise<Automation[]> {
  return asList(await ask(settings, '/cron', { signal }, (status) => `Werk ${status}`)) as Automation[];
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

const RUN_HISTORY_DAYS = 7;

export async function fetchRuns(settings: Settings, signal: AbortSignal): Promise<RunRecord[]> {
  const path = `/runs?days=${RUN_HISTORY_DAYS}`;
  return asList(await ask(settings, path, { signal }, (status) => `Runs ${status}`)) as RunRecord[];
}

export async function fetchGoals(settings: Settings, signal: AbortSignal): Promise<Goal[]> {
  return asList(await ask(settings, '/goals', { signal }, (status) => `Goals ${status}`)) as Goal[];
}

/** Starts working on a goal; answers the Bridge's note about it, empty when it gave none. */
export async function startGoal(settings: Settings, text: string, signal: AbortSignal): Promise<string> {
  const call: Call = { method: 'POST', json: { text }, signal };
  return textOf((await actExplained(settings, '/goals', call, (status) => `Starting goal failed (${status})`)).note);
}

export function goalAction(settings: Settings, action: GoalAction, signal: AbortSignal): Promise<void> {
  const call: Call = { method: 'POST', json: { action }, signal };
  return act(settings, '/goals/action', call, (status) => `Goal action failed (${status})`);
}

// Integrations

export async function fetchCatalog(settings: Settings, signal: AbortSignal): Promise<CatalogEntry[]> {
  return asList(await ask(settings, '/mcp', { signal }, (status) => `Catalog ${status}`)) as CatalogEntry[];
}

/** `keys` maps each key name the integration needs to what the user typed. */
export async function installIntegration(
  settings: Settings,
  name: string,
  keys: Record<string, string>,
  signal: AbortSignal,
): Promise<void> {
  const call: Call = { method: 'POST', json: { keys }, signal };
  await actExplained(settings, `/mcp/${segment(name)}/install`, call, (status) => `Install failed (${status})`);
}

export function removeIntegration(settings: Settings, name: string, signal: AbortSignal): Promise<void> {
  return act(settings, `/mcp/${segment(name)}`, { method: 'DELETE', signal }, (status) => `Removal failed (${status})`);
}

export function loginIntegration(settings: Settings, name: string, signal: AbortSignal): Promise<void> {
  const path = `/mcp/${segment(name)}/login`;
  return act(settings, path, { method: 'POST', signal }, (status) => `Login failed (${status})`);
}

// Standing approval rules and custom specialists

export async function fetchRules(settings: Settings, signal: AbortSignal): Promise<string[]> {
  const reply = await ask(settings, '/rules', { signal }, (status) => `rules failed (${status})`);
  return asList(asRecord(reply).rules).map(textOf);
}

export function removeRule(settings: Settings, pattern: string, signal: AbortSignal): Promise<void> {
  const call: Call = { method: 'POST', json: { pattern }, signal };
  return act(settings, '/rules/remove', call, (status) => `remove failed (${status})`);
}

export async function fetchSpecialists(settings: Settings, signal: AbortSignal): Promise<CustomSpecialist[]> {
  const reply = await ask(settings, '/specialists', { signal }, (status) => `specialists failed (${status})`);
  return asList(asRecord(reply).specialists) as CustomSpecialist[];
}

export function deleteSpecialist(settings: Settings, id: string, signal: AbortSignal): Promise<void> {
  const path = `/specialists/${segment(id)}`;
  return act(settings, path, { method: 'DELETE', signal }, (status) => `delete failed (${status})`);
}

// Knowledge

export async function fetchMemories(settings: Settings, signal: AbortSignal): Promise<MemoryEntry[]> {
  const reply = await ask(settings, '/memories', { signal }, (status) => `Memory ${status}`);
  return asList(asRecord(reply).items) as MemoryEntry[];
}

export async function fetchDocuments(settings: Settings, signal: AbortSignal): Promise<DocumentEntry[]> {
  const reply = await ask(settings, '/documents', { signal }, (status) => `documents failed (${status})`);
  return asList(asRecord(reply).documents) as DocumentEntry[];
}

export function uploadDocument(settings: Settings, file: File, signal: AbortSignal): Promise<void> {
  const form = new FormData();
  form.append('file', file, file.name);
  return act(settings, '/documents', { method: 'POST', form, signal }, (status) => `upload failed (${status})`);
}

/**
 * The name the Bridge files an upload under, to find it in the list afterwards. It replaces UTF-16
 * units, so a character outside the basic plane (an emoji) becomes two "_".
 */
export function storedDocumentName(fileName: string): string {
  return fileName.replace(/[^A-Za-z0-9_.\- ()]/g, '_').slice(0, 120);
}

export async function fetchDocumentText(settings: Settings, name: string, signal: AbortSignal): Promise<string> {
  const failure: FailureText = (status) =>
    status === 415 ? 'no text preview for this file type' : `text failed (${status})`;
  return textOf(asRecord(await ask(settings, `/documents/${segment(name)}/text`, { signal }, failure)).text);
}

export function deleteDocument(settings: Settings, name: string, signal: AbortSignal): Promise<void> {
  const path = `/documents/${segment(name)}`;
  return act(settings, path, { method: 'DELETE', signal }, (status) => `delete failed (${status})`);
}
