// Shapes the conversation shares with the service clients and the main screen.
export type KestoState = 'offline' | 'idle' | 'thinking' | 'listening' | 'speaking';
export type { ApprovalChoice, ChatMessage, ConnectionStatus, PendingApproval, RunHandlers } from '../services/core';
export type { AppConfig, Automation, BridgeState } from '../services/records';
export type { Settings } from '../foundation/settings';
