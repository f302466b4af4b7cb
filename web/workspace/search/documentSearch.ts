// Finding in one document, as the find dialog's worker runs it, and the
// replacements the dialog makes with its answers. Matches never cross a
// line feed: each line is searched on its own, so "^" and "$" hold per
// line. Offsets count UTF-16 code units of the whole text.

export interface DocumentMatch {
  from: number;
  to: number;
  /** 1-based line number. */
  line: number;
  /** Offsets of the match within its line. */
  lineStart: number;
  lineEnd: number;
}

/** The request a worker answers; a result counts only for the request it answers. */
export interface DocumentSearchRequest {
  text: string;
  query: string;
  matchCase: boolean;
  regex: boolean;
}

const specialCharacters = /[.*+?^${}()|[\]\\]/g;

export function escapeRegExp(text: string): string {
  return text.replace(specialCharacters, '\\$&');
}

/** Whether the page's regular expressions accept the pattern. */
export function isValidPattern(pattern: string): boolean {
  try {
    new RegExp(pattern, 'g');
    return true;
  } catch {
    return false;
  }
}

/** Fields per match in the packed form the worker sends. */
export const packedFields = 5;

/**
 * Every match of the request, packed as [from, to, line, lineStart,
 * lineEnd] per match. An empty query, or a pattern that does not compile,
 * gives none; after an empty match the search moves on by one character.
 */
export function searchDocumentPacked(request: DocumentSearchRequest): Int32Array {
  const { text, query, matchCase, regex } = request;
  if (query === '') return new Int32Array(0);
  let pattern: RegExp;
  try {
    pattern = new RegExp(regex ? query : escapeRegExp(query), matchCase ? 'g' : 'gi');
  } catch {
    return new Int32Array(0);
  }
  let out = new Int32Array(1024);
  let count = 0;
  const push = (a: number, b: number, c: number, d: number, e: number) => {
    if (count + packedFields > out.length) {
      const grown = new Int32Array(out.length * 2);
      grown.set(out);
      out = grown;
    }
    out[count] = a;
    out[count + 1] = b;
    out[count + 2] = c;
    out[count + 3] = d;
    out[count + 4] = e;
    count += packedFields;
  };
  let lineFrom = 0;
  let line = 1;
  while (lineFrom <= text.length) {
    let lineTo = text.indexOf('\n', lineFrom);
    if (lineTo < 0) lineTo = text.length;
    const lineText = text.slice(lineFrom, lineTo);
    pattern.lastIndex = 0;
    for (;;) {
      const found = pattern.exec(lineText);
      if (!found) break;
      const start = found.index;
      const end = start + found[0].length;
      push(lineFrom + start, lineFrom + end, line, start, end);
      if (end === start) {
        if (start >= lineText.length) break;
        pattern.lastIndex = start + 1;
      }
    }
    if (lineTo >= text.length) break;
    lineFrom = lineTo + 1;
    line += 1;
  }
  return out.slice(0, count);
}

/** The packed answer read back as matches. */
export function unpackMatches(packed: Int32Array): DocumentMatch[] {
  const matches: DocumentMatch[] = [];
  for (let i = 0; i + packedFields <= packed.length; i += packedFields) {
    matches.push({
      from: packed[i],
      to: packed[i + 1],
      line: packed[i + 2],
      lineStart: packed[i + 3],
      lineEnd: packed[i + 4],
    });
  }
  return matches;
}

export function searchDocument(request: DocumentSearchRequest): DocumentMatch[] {
  return unpackMatches(searchDocumentPacked(request));
}

/** The text of the line holding a match. */
export function matchLineText(text: string, match: DocumentMatch): string {
  const lineFrom = match.from - match.lineStart;
  const end = text.indexOf('\n', lineFrom);
  return text.slice(lineFrom, end < 0 ? text.length : end);
}

/**
 * Replaces exactly the listed matches (in text order, not overlapping) by
 * the replacement taken literally ("$1" stays "$1"). Null when the text is
 * not the one the matches were found in.
 */
export function replaceAllMatches(
  answered: DocumentSearchRequest,
  text: string,
  matches: readonly DocumentMatch[],
  replacement: string,
): string | null {
  if (answered.text !== text || matches.length === 0) return null;
  const parts: string[] = [];
  let at = 0;
  for (const match of matches) {
    parts.push(text.slice(at, match.from), replacement);
    at = match.to;
  }
  parts.push(text.slice(at));
  return parts.join('');
}

/** Replaces one match literally; null when the text is not the one searched. */
export function replaceOneMatch(
  answered: DocumentSearchRequest,
  text: string,
  match: DocumentMatch,
  replacement: string,
): string | null {
  if (answered.text !== text) return null;
  return text.slice(0, match.from) + replacement + text.slice(match.to);
}
