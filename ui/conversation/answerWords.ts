import type { ApprovalChoice } from './types';

const YES_WORDS = ['yes', 'ja', 'ok', 'okay', 'oké', 'approve', 'approved', 'akkoord', 'go ahead', 'sure', 'allow'];
const NO_WORDS = ['no', 'nee', "don't", 'deny', 'refuse', 'weiger', 'stop', 'cancel', 'annuleer'];

const WORD_CHAR = /[A-Za-z0-9_]/;

function beginsWithWord(text: string, word: string): boolean {
  if (text.slice(0, word.length).toLowerCase() !== word) return false;
  const next = text.charAt(word.length);
  return next === '' || !WORD_CHAR.test(next);
}

/** The approval answer a typed or spoken text stands for, if it begins with a yes- or no-word. */
export function approvalAnswerFor(text: string): ApprovalChoice | null {
  if (YES_WORDS.some((word) => beginsWithWord(text, word))) return 'once';
  if (NO_WORDS.some((word) => beginsWithWord(text, word))) return 'deny';
  return null;
}
