// The Bridge's operations that only the panels and the missions use, in their own file fetched
// with them: sources, work, integrations, approval rules, knowledge, missions and the profile's write.
import type { Settings } from '../foundation/settings.ts';
import {
  readCatalogEntry,
  readDocumentEntry,
  readGoal,
  readMemoryEntry,
  readRunRecord,
  readSourceReply,
  type CatalogEntry,
  type DocumentEntry,
  type Goal,
  type GoalAction,
  type MemoryEntry,
  type RunRecord,
  type SourceForm,
  type SourceReply,
} from './panelRecords.ts';
import type { AppConfig } from './records.ts';
import { readMission, readRoleTemplates, saveBody, type Mission, type RoleTemplates } from './missionRecords.ts';
import { callBridge, readJson, segment, type Call } from './request.ts';
import { act, actExplained, ask, explained, ignored, readTextReply, type FailureText } from './bridgeReplies.ts';
import { keyed, listOf, maybe, maybeText, record, text } from './wire.ts';

const readNote = record({ note: text });
const readRules = record({ rules: listOf(maybeText) });
const readMemories = record({ items: listOf(maybe(readMemoryEntry)) });
const readDocuments = record({ documents: listOf(keyed('name', readDocumentEntry)) });

// Sources

export async function addSource(settings: Settings, form: SourceForm, signal: AbortSignal): Promise<SourceReply> {
  const call: Call = { method: 'POST', json: form, signal };
  return actExplained(settings, '/sources', call, (status) => `Adding failed (${status})`, readSourceReply);
}

export async function testSource(settings: Settings, id: string, signal: AbortSignal): Promise<SourceReply> {
  const path = `/sources/${segment(id)}/test`;
  return actExplained(settings, path, { method: 'POST', signal }, (status) => `Test failed (${status})`, readSourceReply);
}

export function removeSource(settings: Settings, id: string, signal: AbortSignal): Promise<void> {
  const path = `/sources/${segment(id)}`;
  return act(settings, path, { method: 'DELETE', signal }, (status) => `Removal failed (${status})`);
}

// Runs and goals

const RUN_HISTORY_DAYS = 7;

export async function fetchRuns(settings: Settings, signal: AbortSignal): Promise<readonly RunRecord[]> {
  const path = `/runs?days=${RUN_HISTORY_DAYS}`;
  return ask(settings, path, { signal }, (status) => `Runs ${status}`, listOf(maybe(readRunRecord)));
}

export async function fetchGoals(settings: Settings, signal: AbortSignal): Promise<readonly Goal[]> {
  return ask(settings, '/goals', { signal }, (status) => `Goals ${status}`, listOf(maybe(readGoal)));
}

/** Starts working on a goal; answers the Bridge's note about it, empty when it gave none. */
export async function startGoal(settings: Settings, text: string, signal: AbortSignal): Promise<string> {
  const call: Call = { method: 'POST', json: { text }, signal };
  const reply = await actExplained(settings, '/goals', call, (status) => `Starting goal failed (${status})`, readNote);
  return reply.note;
}

export function goalAction(settings: Settings, action: GoalAction, signal: AbortSignal): Promise<void> {
  const call: Call = { method: 'POST', json: { action }, signal };
  return act(settings, '/goals/action', call, (status) => `Goal action failed (${status})`);
}

// Integrations

export async function fetchCatalog(settings: Settings, signal: AbortSignal): Promise<readonly CatalogEntry[]> {
  return ask(settings, '/mcp', { signal }, (status) => `Catalog ${status}`, listOf(keyed('name', readCatalogEntry)));
}

/** `keys` maps each key name the integration needs to what the user typed. */
export async function installIntegration(
  settings: Settings,
  name: string,
  keys: Record<string, string>,
  signal: AbortSignal,
): Promise<void> {
  const call: Call = { method: 'POST', json: { keys }, signal };
  const path = `/mcp/${segment(name)}/install`;
  await actExplained(settings, path, call, (status) => `Install failed (${status})`, ignored);
}

export function removeIntegration(settings: Settings, name: string, signal: AbortSignal): Promise<void> {
  return act(settings, `/mcp/${segment(name)}`, { method: 'DELETE', signal }, (status) => `Removal failed (${status})`);
}

export function loginIntegration(settings: Settings, name: string, signal: AbortSignal): Promise<void> {
  const path = `/mcp/${segment(name)}/login`;
  return act(settings, path, { method: 'POST', signal }, (status) => `Login failed (${status})`);
}

// Standing approval rules

export async function fetchRules(settings: Settings, signal: AbortSignal): Promise<readonly string[]> {
  const reply = await ask(settings, '/rules', { signal }, (status) => `rules failed (${status})`, readRules);
  return reply.rules;
}

export function removeRule(settings: Settings, pattern: string, signal: AbortSignal): Promise<void> {
  const call: Call = { method: 'POST', json: { pattern }, signal };
  return act(settings, '/rules/remove', call, (status) => `remove failed (${status})`);
}

// Knowledge

export async function fetchMemories(settings: Settings, signal: AbortSignal): Promise<readonly MemoryEntry[]> {
  return (await ask(settings, '/memories', { signal }, (status) => `Memory ${status}`, readMemories)).items;
}

export async function fetchDocuments(settings: Settings, signal: AbortSignal): Promise<readonly DocumentEntry[]> {
  const failure: FailureText = (status) => `documents failed (${status})`;
  return (await ask(settings, '/documents', { signal }, failure, readDocuments)).documents;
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
  return (await ask(settings, `/documents/${segment(name)}/text`, { signal }, failure, readTextReply)).text;
}

export function deleteDocument(settings: Settings, name: string, signal: AbortSignal): Promise<void> {
  const path = `/documents/${segment(name)}`;
  return act(settings, path, { method: 'DELETE', signal }, (status) => `delete failed (${status})`);
}

// Missions

/** The Bridge's missions in its own order; entries that cannot be missions are left out. */
export async function listMissions(settings: Settings, signal: AbortSignal): Promise<readonly Mission[]> {
  return ask(settings, '/missions', { signal }, (status) => `Missions ${status}`, listOf(readMission));
}

export function createMission(settings: Settings, brief: string, business: string, signal: AbortSignal): Promise<Mission> {
  const failure: FailureText = (status) => `Creating mission failed (${status})`;
  const call: Call = { method: 'POST', json: { brief, business }, signal };
  return callBridge(settings, '/missions', call, async (reply) => {
    const response = await explained(reply, failure);
    // A record without an id could never be saved or deleted.
    const mission = readMission(await readJson(response));
    if (!mission) throw new Error(failure(response.status));
    return mission;
  });
}

export function saveMission(settings: Settings, mission: Mission, signal: AbortSignal): Promise<void> {
  const call: Call = { method: 'PUT', json: saveBody(mission), signal };
  return act(settings, `/missions/${segment(mission.id)}`, call, (status) => `Saving mission failed (${status})`);
}

export function deleteMission(settings: Settings, id: string, signal: AbortSignal): Promise<void> {
  const path = `/missions/${segment(id)}`;
  return act(settings, path, { method: 'DELETE', signal }, (status) => `Deleting mission failed (${status})`);
}

export function fetchRoleTemplates(settings: Settings, signal: AbortSignal): Promise<RoleTemplates> {
  return callBridge(settings, '/operator/roles', { signal }, async (response) =>
    readRoleTemplates(await readJson(await explained(response, (status) => `Operator roles ${status}`))),
  );
}

// Application profile

/** Writes the whole profile back, every member the Bridge sent included, as it came. */
export async function saveAppConfig(settings: Settings, config: AppConfig, signal: AbortSignal): Promise<void> {
  const call: Call = { method: 'PUT', json: config.wire, signal };
  await ask(settings, '/appconfig', call, (status) => `Config opslaan ${status}`, ignored);
}
