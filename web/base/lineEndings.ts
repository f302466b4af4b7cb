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
