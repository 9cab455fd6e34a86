// Cuts of texts shown to the user. They count characters (code points), so a cut never splits an
// emoji into half a surrogate pair.

export function firstChars(text: string, count: number): string {
  return Array.from(text).slice(0, count).join('');
}

export function lastChars(text: string, count: number): string {
  return Array.from(text).slice(-count).join('');
}
