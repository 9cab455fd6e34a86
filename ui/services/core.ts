// The Core's run API, reached through the Bridge's "/core" prefix. Starting and reading a run is
// in coreRun.ts.
import { errorText } from '../foundation/errorText.ts';
import type { Settings } from '../foundation/settings.ts';
import { callCore, discard, readJson, segment } from './request.ts';
import { listOf, maybe, record, textOf } from './wire.ts';

export interface ChatMessage {
  role: 'user' | 'assistant' | 'system';
  content: string;
}

export interface ConnectionStatus {
  ok: boolean;
  /** Shown beside the connection settings. */
  detail: string;
}

export const NOT_CONNECTED: ConnectionStatus = { ok: false, detail: 'not connected' };

export interface PendingApproval {
  runId: string;
  description: string;
  choices: readonly string[];
}

export type ApprovalChoice = 'once' | 'always' | 'deny';
export type ToolPhase = 'started' | 'completed';

export interface RunHandlers {
  onToken(text: string): void;
  onApproval(approval: PendingApproval): void;
  onTool?(tool: string, phase: ToolPhase): void;
  /** Called with the run id as soon as the run exists, before its events are read. */
  onRun?(runId: string): void;
  /** Cancels whichever of the run's requests is in progress. */
  signal: AbortSignal;
}

const readModels = record({ data: listOf(maybe(record({ id: textOf }))) });

export async function checkCore(settings: Settings, signal: AbortSignal): Promise<ConnectionStatus> {
  try {
    return await callCore(settings, '/v1/models', { signal }, async (response): Promise<ConnectionStatus> => {
      if (!response.ok) {
        discard(response);
        return { ok: false, detail: `HTTP ${response.status}` };
      }
      const ids = readModels(await readJson(response)).data.flatMap((model) => (model.id ? [model.id] : []));
      return { ok: true, detail: ids.length > 0 ? ids.join(', ') : 'verbonden' };
    });
  } catch (error) {
    return { ok: false, detail: errorText(error) };
  }
}

export async function sendApproval(
  settings: Settings,
  runId: string,
  choice: ApprovalChoice,
  signal: AbortSignal,
): Promise<void> {
  const call = { method: 'POST' as const, json: { choice }, signal };
  await callCore(settings, `/v1/runs/${segment(runId)}/approval`, call, async (response) => {
    discard(response);
    if (!response.ok) throw new Error(`Approval failed (${response.status})`);
  });
}
