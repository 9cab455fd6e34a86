import { createHash, timingSafeEqual } from 'node:crypto';

function digest(text: string): Buffer {
  return createHash('sha256').update(text).digest();
}

/** Constant-time comparison, so the key cannot be guessed byte by byte from response times. */
export function keyMatches(given: string, key: string): boolean {
  return timingSafeEqual(digest(given), digest(key));
}

export function bearerMatches(header: string | undefined, key: string): boolean {
  const match = /^Bearer (.*)$/.exec(header ?? '');
  return match !== null && keyMatches(match[1], key);
}
