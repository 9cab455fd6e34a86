import { useEffect } from 'preact/hooks';
import { CapabilityRow } from './CapabilityRow';

interface PermissionsTabProps {
  assistantName: string;
  desktopNotifications: boolean;
  toggleDesktopNotifications(): void;
  apiKey: string;
  rules: readonly string[];
  /** Said in place of the empty list, or above the rules shown. */
  rulesNote: string;
  loadRules(signal: AbortSignal): void;
  removeRule(rule: string): void;
}

const capabilities = [
  {
    symbol: '◎',
    name: 'Core Actions',
    description: 'Read figures, search mail and files, write knowledge, delegate tasks, manage memory.',
    on: true,
  },
  {
    symbol: '✎',
    name: 'Build & Configure',
    description: 'Create specialists, automations, and skills. Organize knowledge.',
    on: true,
  },
  {
    symbol: '⇪',
    name: 'Outbound & Delete',
    description:
      'Send emails, book appointments, post, delete, write to integrations. Fixed off in this build — every such action becomes a proposal you approve here, on Telegram, or by voice.',
    on: false,
  },
];

export function PermissionsTab({
  assistantName,
  desktopNotifications,
  toggleDesktopNotifications,
  apiKey,
  rules,
  rulesNote,
  loadRules,
  removeRule,
}: PermissionsTabProps) {
  useEffect(() => {
    if (!apiKey) return;
    const controller = new AbortController();
    loadRules(controller.signal);
    return () => controller.abort();
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the rules reload for a new key, not for every render's loader
  }, [apiKey]);

  return (
    <>
      <h2 class="settings-heading">PERMISSIONS</h2>
      <p class="settings-lead">What {assistantName} and the specialists may do without asking.</p>
      <div class="settings-card">
        {capabilities.map((capability) => (
          <CapabilityRow key={capability.name} {...capability} />
        ))}
        <CapabilityRow
          symbol="◔"
          name="Desktop notifications"
          description={`While this window is in the background: an approval ${assistantName} waits for, a mission delivered or failed, the Bridge gone.`}
          on={desktopNotifications}
          onToggle={toggleDesktopNotifications}
        />
      </div>
      <div class="settings-card settings-rules">
        <div class="settings-rules-head">
          <span>✓ ALWAYS-ALLOW RULES</span>
          <span class="settings-rules-count">{rules.length}</span>
        </div>
        {rulesNote && (
          <p class="settings-rules-empty" role="status">
            {rulesNote}
          </p>
        )}
        {rules.length === 0 ? (
          !rulesNote && (
            <p class="settings-rules-empty">
              No standing rules yet — answer "Always" on an approval and it appears here.
            </p>
          )
        ) : (
          <div class="settings-chips">
            {rules.map((rule) => (
              <span key={rule} class="settings-chip" title={rule}>
                <span class="settings-chip-text">{rule}</span>
                <button
                  type="button"
                  class="settings-chip-remove"
                  aria-label="Remove rule"
                  onClick={() => removeRule(rule)}
                >
                  ✕
                </button>
              </span>
            ))}
          </div>
        )}
        <p class="settings-rules-note">Removing a rule takes effect after the Core restarts.</p>
      </div>
    </>
  );
}
