// A real conversation controller over quiet fake services, for the forms' tests.
import { afterEach, vi } from 'vitest';
import { createConversation, type Conversation, type ConversationServices } from '../conversation/controller';
import type { AppConfig } from '../conversation/types';
import { readAppConfig, readBridgeState } from '../services/records';
import { loadSettings, saveSettings, type Settings } from '../foundation/settings';

export const testSettings: Settings = {
  baseUrl: 'http://127.0.0.1:8642',
  bridgeUrl: '',
  apiKey: 'old-key',
  userName: 'Dorin',
  assistantName: 'Kesto',
  voiceReplies: true,
  wakeWord: true,
  micId: '',
  talkKey: { on: false, combination: 'Ctrl+Alt+Space' },
  desktopNotifications: true,
};

/** Local storage as a relaunch finds it: only what was saved. */
export function fakeStorage(initial: Settings) {
  const texts = new Map<string, string>();
  const store = {
    getItem: (key: string) => texts.get(key) ?? null,
    setItem: (key: string, text: string) => void texts.set(key, text),
  };
  saveSettings(initial, store);
  return {
    save: vi.fn((record: Settings) => saveSettings(record, store)),
    relaunch: () => loadSettings(store),
  };
}

const live: Conversation[] = [];
afterEach(() => {
  for (const conversation of live.splice(0)) conversation.dispose();
});

interface TestConversationOptions {
  profile?: AppConfig;
  openOnboarding?: () => void;
  /** Replaces the quiet fakes, e.g. to hand the poll some automations. */
  services?: Partial<ConversationServices>;
}

export function testConversation(
  initial: Settings,
  { profile = readAppConfig({ onboarded: true }), openOnboarding = () => {}, services: overrides = {} }: TestConversationOptions = {},
) {
  const checkedKeys: string[] = [];
  const fetchState = vi.fn(async () => readBridgeState({}));
  const services: ConversationServices = {
    checkCore: async (settings) => {
      checkedKeys.push(settings.apiKey);
      return settings.apiKey ? { ok: true, detail: 'verbonden' } : { ok: false, detail: 'HTTP 401' };
    },
    fetchAppConfig: async () => profile,
    fetchState,
    fetchAutomations: async () => [],
    streamRun: () => new Promise(() => {}),
    sendApproval: async () => {},
    splitForSpeech: () => ({ pieces: [], rest: '' }),
    specialistsForTool: () => [],
    speech: { speak() {}, stopSpeech() {}, isPlaying: () => false, spokeThisTurn: () => false, clearSpokeThisTurn() {} },
    openOnboarding: () => openOnboarding(),
    ...overrides,
  };
  const conversation = createConversation(initial, services);
  conversation.start();
  live.push(conversation);
  return { conversation, checkedKeys, fetchState };
}
