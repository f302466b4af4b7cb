// Inline parsing of over-long paragraphs in windows.
//
// The Markdown parser pairs emphasis and other delimiters by scanning back
// over everything met so far in the paragraph, so the inline parse of one
// paragraph grows with the square of its length: a single line of 10 MB
// takes tens of seconds, and the window is frozen all that time. Text longer
// than `longInlineLength` is parsed in windows of about
// `inlineWindowLength` characters, each cut after a line break or a space,
// so the cost grows with the length. A construct that spans a cut (an
// emphasis or code span opened in one window and closed in the next) is
// read as plain text; nothing else changes, and the text itself is never
// touched by a parse.
import type { MarkdownParser } from '@lezer/markdown';

/** Inline text up to this length is parsed in one piece, as the parser does. */
export const longInlineLength = 64 * 1024;
/** The length a window of over-long inline text grows to before it looks for a cut. */
export const inlineWindowLength = 16 * 1024;
/** How far past its length a window looks for a space before it is cut wherever it is. */
const cutSearchLength = 2048;

/**
 * Where the window of `text` starting at `start` ends: after the first line
 * break, else the first space or tab, found within `cutSearchLength` of the
 * window's length; at that limit when there is neither (text without
 * spaces, such as encoded data); at the text's end when that comes first.
 */
export function inlineWindowEnd(text: string, start: number): number {
  const target = start + inlineWindowLength;
  if (target >= text.length) return text.length;
  const limit = Math.min(text.length, target + cutSearchLength);
  let firstSpace = -1;
  for (let pos = target; pos < limit; pos += 1) {
    const code = text.charCodeAt(pos);
    if (code === 10) return pos + 1;
    if (firstSpace === -1 && (code === 32 || code === 9)) firstSpace = pos + 1;
  }
  return firstSpace !== -1 ? firstSpace : limit;
}

/**
 * Makes `parser` parse inline text longer than `longInlineLength` window
 * by window (see above). Changes this parser object only; shorter text is
 * parsed exactly as before.
 */
export function parseLongInlineInWindows(parser: MarkdownParser): void {
  const parseWhole = parser.parseInline.bind(parser);
  parser.parseInline = (text, offset) => {
    if (text.length <= longInlineLength) return parseWhole(text, offset);
    const elements = [];
    for (let start = 0; start < text.length;) {
      const end = inlineWindowEnd(text, start);
      for (const element of parseWhole(text.slice(start, end), offset + start))
        elements.push(element);
      start = end;
    }
    return elements;
  };
}
