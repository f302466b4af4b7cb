// Writing a code block back as Markdown. The block keeps the fence it was
// written with (its character and length) and its info string as written;
// the fence grows when the code holds a line starting with as long a run of
// the fence character, so the code cannot close the block early. Only a
// language chosen in the picker replaces the info string's first word. A
// bare fence typed as the code's last line is the one line read as closing.

export interface CodeFence {
  /** "`" or "~". */
  char: string;
  length: number;
  /** The info string as written after the fence (untrimmed, may be ""). */
  info: string;
}

export const defaultFence: CodeFence = { char: '`', length: 3, info: '' };

/** The fence of an opening fence line, or null when the line is none. */
export function readFence(line: string): CodeFence | null {
  const match = /^ {0,3}(`{3,}|~{3,})(.*)$/.exec(line);
  if (!match) return null;
  return { char: match[1][0], length: match[1].length, info: match[2] };
}

/** The longest run of `char` opening a line of `code` (after up to three spaces). */
function longestRun(code: string, char: string): number {
  let longest = 0;
  for (const line of code.split('\n')) {
    const stripped = line.replace(/^ {0,3}/, '');
    let run = 0;
    while (run < stripped.length && stripped[run] === char) run++;
    longest = Math.max(longest, run);
  }
  return longest;
}

/**
 * When the last line of `code` is a fence that closes a block opened with
 * `fence` (up to three spaces, a run of its character at least as long as
 * it and as the code above the line needs, nothing but blanks after): the
 * code above that line, to be written with `fence`. Null when the last line
 * is none (an info word after the run, the other fence character, a
 * shorter run): such a line stays code.
 */
export function closedByTypedFence(
  code: string,
  fence: CodeFence,
): { code: string; fence: CodeFence } | null {
  const lineStart = code.lastIndexOf('\n') + 1;
  const match = /^ {0,3}(`{3,}|~{3,})[ \t]*$/.exec(code.slice(lineStart));
  if (!match || match[1][0] !== fence.char) return null;
  const above = lineStart > 0 ? code.slice(0, lineStart - 1) : '';
  const typed = match[1].length;
  if (typed < Math.max(3, fence.length, longestRun(above, fence.char) + 1)) return null;
  return { code: above, fence };
}

/** The info string with its first word replaced by `language` (the rest kept). */
export function withLanguage(info: string, language: string): string {
  const match = /^(\s*)(\S*)(.*)$/s.exec(info);
  const rest = match ? match[3] : '';
  if (language === '') return rest.trim() === '' ? '' : rest.trimStart();
  return language + rest;
}

/** The fenced block's Markdown: fence and info, a line feed, the code, a line feed, the fence. */
export function fencedBlock(code: string, fence: CodeFence): string {
  const length = Math.max(fence.length, 3, longestRun(code, fence.char) + 1);
  const marks = fence.char.repeat(length);
  const info = fence.char === '`' ? fence.info.replace(/`/g, '') : fence.info;
  return `${marks}${info}\n${code}\n${marks}`;
}

/** An indented code block's Markdown: trailing line feeds dropped, each line indented by four spaces. */
export function indentedBlock(code: string): string {
  return code
    .replace(/\n+$/, '')
    .split('\n')
    .map((line) => `    ${line}`)
    .join('\n');
}
