// Cuts of texts shown to the user. They count characters (code points), so a cut never splits an
// emoji into half a surrogate pair.

export function firstChars(text: string, count: number): string {
  if (text.length <= count) return text;
  let end = 0;
  for (let taken = 0; taken < count && end < text.length; taken++) {
    end += (text.codePointAt(end) ?? 0) > 0xffff ? 2 : 1;
  }
  return text.slice(0, end);
}

export function lastChars(text: string, count: number): string {
  return Array.from(text).slice(-count).join('');
}
