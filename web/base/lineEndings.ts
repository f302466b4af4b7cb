// Line-ending styles of documents. The editor works on text with line feeds
// only (all of its offsets count one character per line break), so a file
// written with CRLF is edited in LF form and its style is kept on its tab;
// saving turns the text back into that style and compares what is on disk in
// the same form. Files with mixed or CR-only line breaks have no single style
// to restore and are edited (and later saved) with line feeds.

export type LineEnding = 'lf' | 'crlf';

export interface SplitText {
  /** The text to edit: line feeds only when `lineEnding` is "crlf", else unchanged. */
  text: string;
  lineEnding: LineEnding;
}

/**
 * True when the text has at least one line break and every one of them is
 * "\r\n" (no lone "\r", no bare "\n").
 */
export function isUniformCrlf(text: string): boolean {
  let crlf = 0;
  for (let i = text.indexOf('\r'); i !== -1; i = text.indexOf('\r', i + 2)) {
    if (text.charCodeAt(i + 1) !== 10) return false;
    crlf += 1;
  }
  if (crlf === 0) return false;
  // Every "\r" is followed by "\n"; uniform when there is no other "\n".
  let lf = 0;
  for (let i = text.indexOf('\n'); i !== -1; i = text.indexOf('\n', i + 1)) lf += 1;
  return lf === crlf;
}

/**
 * Splits a text read from disk into the text the tab holds and its style: a
 * uniformly CRLF text becomes LF text with style "crlf"; any other text
 * (LF, mixed, CR-only, no line break) is returned as it is with style "lf".
 */
export function fromDiskText(diskText: string): SplitText {
  if (isUniformCrlf(diskText)) return { text: diskText.replace(/\r\n/g, '\n'), lineEnding: 'crlf' };
  return { text: diskText, lineEnding: 'lf' };
}

/**
 * The text to write for a tab's text in its style: with "crlf" every line
 * break (after turning "\r\n" and lone "\r" into "\n") becomes "\r\n"; with
 * "lf" the text is written as it is.
 */
export function toDiskText(text: string, lineEnding: LineEnding): string {
  if (lineEnding !== 'crlf') return text;
  return normalizeLineBreaks(text).replace(/\n/g, '\r\n');
}

/**
 * The disk text as the tab of the given style holds it, for comparing it
 * with the tab's `diskContent`: a "crlf" tab reads a uniformly CRLF file in
 * LF form; anything else is compared as it is (so a file changed to another
 * style by another program shows as changed).
 */
export function diskTextForTab(diskText: string, lineEnding: LineEnding): string {
  if (lineEnding === 'crlf' && isUniformCrlf(diskText)) return diskText.replace(/\r\n/g, '\n');
  return diskText;
}

/** Every "\r\n" and every lone "\r" made "\n". */
export function normalizeLineBreaks(text: string): string {
  return text.indexOf('\r') === -1 ? text : text.replace(/\r\n?/g, '\n');
}

interface Lines {
  texts: string[];
  /** Each line's break ("\r\n", "\r" or "\n"); "" for the last line. */
  breaks: string[];
}

function splitLines(text: string): Lines {
  const texts: string[] = [];
  const breaks: string[] = [];
  const lineBreak = /\r\n|\r|\n/g;
  let start = 0;
  for (let match = lineBreak.exec(text); match; match = lineBreak.exec(text)) {
    texts.push(text.slice(start, match.index));
    breaks.push(match[0]);
    start = match.index + match[0].length;
  }
  texts.push(text.slice(start));
  breaks.push('');
  return { texts, breaks };
}

/** The break most lines of the text end with ("\n" when it has none). */
function commonBreak(breaks: string[]): string {
  const counts = new Map<string, number>();
  for (const b of breaks) if (b) counts.set(b, (counts.get(b) ?? 0) + 1);
  let best = '\n';
  let most = 0;
  for (const [b, count] of counts) {
    if (count > most) [best, most] = [b, count];
  }
  return best;
}

/**
 * The edited text of a file whose lines end in different ways, each line
 * keeping the break its place had. `previous` is the text as last read from
 * or written to the file; `edited` is the text now (the editor holds line
 * feeds only). Lines are matched as a line diff would: the unchanged runs at
 * the start and end, and between them each line with the text of an old
 * line further down than the last match keeps that line's break. Changed
 * lines take the places of the unmatched old lines between the same
 * neighbours, in order, so a line edited in place keeps its break; lines
 * beyond those take the break of the line before them (the first line: the
 * file's most common break). A `previous` text without a carriage return
 * leaves `edited` as it is.
 */
export function keepLineBreaks(edited: string, previous: string): string {
  if (previous.indexOf('\r') === -1 || edited === previous) return edited;
  const before = splitLines(previous);
  const after = splitLines(edited);
  const oldCount = before.texts.length;
  const newCount = after.texts.length;
  let head = 0;
  while (head < oldCount && head < newCount && before.texts[head] === after.texts[head]) head += 1;
  let tail = 0;
  while (
    tail < oldCount - head &&
    tail < newCount - head &&
    before.texts[oldCount - 1 - tail] === after.texts[newCount - 1 - tail]
  )
    tail += 1;

  // Old lines between the unchanged runs, by text, in order.
  const oldAt = new Map<string, number[]>();
  for (let i = head; i < oldCount - tail; i += 1) {
    const at = oldAt.get(before.texts[i]);
    if (at) at.push(i);
    else oldAt.set(before.texts[i], [i]);
  }
  // Each new line's old line: the unchanged runs, then, between them, the
  // next old line further down with the same text.
  const oldOf = new Array<number>(newCount).fill(-1);
  const next = new Map<string, number>();
  let lastOld = head - 1;
  for (let i = 0; i < newCount; i += 1) {
    if (i < head) oldOf[i] = i;
    else if (i >= newCount - tail) oldOf[i] = oldCount - (newCount - i);
    else {
      const candidates = oldAt.get(after.texts[i]);
      if (!candidates) continue;
      let k = next.get(after.texts[i]) ?? 0;
      while (k < candidates.length && candidates[k] <= lastOld) k += 1;
      if (k < candidates.length) {
        oldOf[i] = lastOld = candidates[k];
        next.set(after.texts[i], k + 1);
      }
    }
  }
  // A run of changed lines takes the places of the old lines between the
  // same matched neighbours, in order: a line edited in place keeps its break.
  for (let i = 0; i < newCount;) {
    if (oldOf[i] !== -1) {
      i += 1;
      continue;
    }
    let end = i;
    while (end < newCount && oldOf[end] === -1) end += 1;
    const from = i === 0 ? 0 : oldOf[i - 1] + 1;
    const to = end === newCount ? oldCount : oldOf[end];
    for (let k = 0; i + k < end && from + k < to; k += 1) oldOf[i + k] = from + k;
    i = end;
  }
  const fallback = commonBreak(before.breaks);
  const breaks: string[] = new Array(newCount);
  for (let i = 0; i < newCount; i += 1) {
    const kept = oldOf[i] === -1 ? '' : before.breaks[oldOf[i]];
    breaks[i] = kept || (i > 0 ? breaks[i - 1] : fallback);
  }
  let out = '';
  for (let i = 0; i < newCount - 1; i += 1) out += after.texts[i] + breaks[i];
  return out + after.texts[newCount - 1];
}
