import type { ComponentChildren } from 'preact';
import { oldestWaiting, type WaitingApprovals } from '../../conversation/approvals';
import type { ApprovalChoice } from '../../services/core';
import { clockOf } from '../../foundation/time';
import { accountName, unreadMail, type BridgeState, type MailAccount } from '../../services/records';
import type { ChatHandOver } from '../chatHandOver';
import { PanelSheet } from '../sheet/PanelSheet';
import { mailAccounts, TELEGRAM, WHATSAPP } from './channels';
import { briefingExcerpt, draftReplyRequest, listedSender, summaryRequest, triageRequest } from './inbox';
import './inbox.css';

export interface InboxPanelProps {
  bridgeState: BridgeState | null;
  /** Approvals waiting here, oldest first: the oldest shows, with how many more wait. */
  approvals: WaitingApprovals;
  /** The same count as the rail's badge. */
  awaiting: number;
  assistantName: string;
  channel: string;
  onChannel(channel: string): void;
  chat: ChatHandOver;
  answerApproval(id: string, choice: ApprovalChoice): void;
  openSources(): void;
  onClose(): void;
}

export function InboxPanel(props: InboxPanelProps) {
  const { bridgeState, awaiting } = props;
  const accounts = mailAccounts(bridgeState);
  const unread = unreadMail(bridgeState);
  const bar = (
    <>
      <Figure value={unread} caption="UNREAD" lit />
      <Figure value={accounts.length + 1} caption="CHANNELS" />
      <Figure value={awaiting} caption="AWAITING YOU" lit />
    </>
  );
  return (
    <PanelSheet eyebrow="INBOX · MAILROOM" title="Three columns, " emphasis="zero chaos." bar={bar} onClose={props.onClose}>
      <div class="inbox">
        <Channels {...props} accounts={accounts} />
        <div class="inbox-col inbox-messages">
          <Messages {...props} accounts={accounts} />
        </div>
        <Waiting {...props} />
      </div>
    </PanelSheet>
  );
}

function Figure({ value, caption, lit }: { value: number; caption: string; lit?: boolean }) {
  const tone = lit ? (value > 0 ? ' hot' : ' calm') : '';
  return (
    <div class="inbox-figure">
      <div class={`inbox-figure-value${tone}`}>{value}</div>
      <div class="inbox-figure-caption">{caption}</div>
    </div>
  );
}

type ColumnProps = InboxPanelProps & { accounts: readonly MailAccount[] };

function Channels({ accounts, channel, awaiting, onChannel, openSources }: ColumnProps) {
  return (
    <div class="inbox-col inbox-channels">
      {accounts.map((account, index) => (
        <ChannelItem
          key={`${index}:${account.account}`}
          colour="#EA4335"
          name="Gmail"
          line={accountName(account.account)}
          badge={account.unread}
          chosen={channel === account.account}
          onClick={() => onChannel(account.account)}
        />
      ))}
      <ChannelItem
        colour="#2AABEE"
        name="Telegram"
        line="bot + approvals"
        badge={awaiting}
        chosen={channel === TELEGRAM}
        onClick={() => onChannel(TELEGRAM)}
      />
      <ChannelItem
        colour="#25D366"
        name="WhatsApp"
        line="connectable"
        chosen={channel === WHATSAPP}
        onClick={() => onChannel(WHATSAPP)}
      />
      <ChannelItem colour="#611f69" name="Slack" line="coming soon" />
      <ChannelItem colour="#E1306C" name="Instagram" line="coming soon" />
      <button class="inbox-btn inbox-connect" onClick={openSources}>
        ＋ Connect channel
      </button>
    </div>
  );
}

interface ChannelItemProps {
  colour: string;
  name: string;
  line: string;
  badge?: number;
  chosen?: boolean;
  /** Channels that are only announced take no clicks. */
  onClick?(): void;
}

function ChannelItem({ colour, name, line, badge = 0, chosen = false, onClick }: ChannelItemProps) {
  return (
    <button
      class={`inbox-channel${chosen ? ' chosen' : ''}${onClick ? '' : ' coming'}`}
      style={{ '--channel': colour }}
      disabled={!onClick}
      aria-pressed={chosen}
      onClick={onClick}
    >
      <span class="inbox-channel-dot" />
      <span class="inbox-channel-text">
        <b>{name}</b>
        <small>{line}</small>
      </span>
      {badge > 0 && <span class="inbox-badge">{badge}</span>}
    </button>
  );
}

function Messages({ channel, accounts, bridgeState, assistantName, chat, openSources }: ColumnProps) {
  if (channel === TELEGRAM) {
    const briefing = bridgeState?.briefing;
    const alerts = bridgeState?.alerts ?? [];
    return (
      <>
        <MessagesHead name="Telegram" quiet="@-bot · briefing & approvals on your phone" />
        {briefing && (
          <div class="inbox-row">
            <span class="inbox-time">{clockOf(briefing.modified)}</span>
            <span>
              <b>Briefing delivered</b>
              {` — ${briefingExcerpt(briefing.text)}`}
            </span>
          </div>
        )}
        {alerts.map((alert, index) => (
          <div class="inbox-row" key={index}>
            <span class="inbox-time">●</span>
            <span>{alert.text}</span>
          </div>
        ))}
        {!briefing && alerts.length === 0 && <div class="inbox-empty">No messages yet today.</div>}
      </>
    );
  }
  if (channel === WHATSAPP) {
    return (
      <>
        <MessagesHead name="WhatsApp Business" quiet="not connected yet" />
        <div class="inbox-whatsapp">
          {`Connect WhatsApp Business and handle customer chats here, with drafts from ${assistantName}.`}
          <br />
          <br />
          <button class="inbox-btn" onClick={openSources}>
            Go to Sources
          </button>
        </div>
      </>
    );
  }
  const account = accounts.find((entry) => entry.account === channel);
  const items = account?.items ?? [];
  return (
    <>
      <MessagesHead name={`Gmail · ${accountName(channel)}`} quiet={`${account?.unread ?? 0} unread`}>
        <button class="inbox-btn small" onClick={() => chat.send(triageRequest(channel))}>
          {`✦ Ask ${assistantName} to triage`}
        </button>
      </MessagesHead>
      {items.map((item, index) => (
        <div class="inbox-mail" key={index}>
          <div class="inbox-mail-top">
            <b class="inbox-sender">{listedSender(item)}</b>
            <span class="inbox-date">{item.date.slice(0, 16)}</span>
          </div>
          <div class="inbox-subject">{item.subject}</div>
          <div class="inbox-mail-actions">
            <button class="inbox-btn small accept" onClick={() => chat.send(draftReplyRequest(item))}>
              Draft reply
            </button>
            <button class="inbox-btn small" onClick={() => chat.send(summaryRequest(item))}>
              Summary
            </button>
          </div>
        </div>
      ))}
      {items.length === 0 && (
        <div class="inbox-empty">{`No recent messages in this view — ask ${assistantName} for a triage.`}</div>
      )}
    </>
  );
}

function MessagesHead({ name, quiet, children }: { name: string; quiet: string; children?: ComponentChildren }) {
  return (
    <div class="inbox-head">
      <b>{name}</b>
      <span class="inbox-quiet">{quiet}</span>
      {children}
    </div>
  );
}

function Waiting({ approvals, awaiting, answerApproval }: InboxPanelProps) {
  const waiting = oldestWaiting(approvals);
  const answer = (choice: ApprovalChoice) => () => waiting && answerApproval(waiting.approval.id, choice);
  return (
    <div class="inbox-col inbox-waiting">
      <div class="inbox-waiting-head">{`Awaiting you · ${awaiting}`}</div>
      {waiting ? (
        <div class="inbox-card">
          <b>{waiting.approval.description}</b>
          <div class="inbox-quiet">also via Telegram or by voice ("yes"/"no")</div>
          <div class="inbox-mail-actions">
            <button class="inbox-btn small accept" disabled={waiting.approval.answering} onClick={answer('once')}>
              Approve
            </button>
            {waiting.approval.choices.includes('always') && (
              <button class="inbox-btn small" disabled={waiting.approval.answering} onClick={answer('always')}>
                Always
              </button>
            )}
            <button class="inbox-btn small" disabled={waiting.approval.answering} onClick={answer('deny')}>
              No
            </button>
          </div>
          {waiting.more > 0 && <div class="inbox-quiet">{`+${waiting.more} more waiting`}</div>}
        </div>
      ) : (
        <div class="inbox-card">
          <b>Nothing open</b>
          <div class="inbox-quiet">Anything that wants to go out appears here and on Telegram — and waits for your approval.</div>
        </div>
      )}
      <div class="inbox-foot">0 sent out without approval · everything logged</div>
    </div>
  );
}
