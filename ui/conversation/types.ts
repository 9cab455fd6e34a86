// Shapes the conversation shares with the service clients and the main screen.
export type KestoState = 'offline' | 'idle' | 'thinking' | 'listening' | 'speaking';
export type { ApprovalChoice, ChatMessage, ConnectionStatus, PendingApproval, RunHandlers } from '../services/core';

export interface AppConfig {
  userName?: string;
  assistantName?: string;
  onboarded?: boolean;
  mode?: string;
  company?: string;
  specialists?: Record<string, boolean>;
}

export interface Automation {
  id?: string;
  name?: string;
  schedule?: string;
  enabled?: boolean;
  last_run?: string;
  last_status?: string;
  next_run?: string;
}

export interface BridgeState {
  approvals?: unknown[];
  [member: string]: unknown;
}

export interface Settings {
  baseUrl: string;
  bridgeUrl: string;
  apiKey: string;
  userName: string;
  assistantName: string;
  voiceReplies: boolean;
  wakeWord: boolean;
  micId: string;
}
