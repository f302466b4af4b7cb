// Where a Markdown text's code blocks lie, by offset: what scans for links
// and images must not look into.
import { BlockScanner } from './blockScanner';
import { parseFrontMatter } from './frontMatter';

/**
 * The code blocks of the text (fenced, fence lines included, and indented;
 * at any depth, in quotes and list items too) as sorted, disjoint
 * [start, end) offset ranges. A range ends after its last line's break (at
 * the text's end for the last line); neighbouring blocks share one range.
 * An unclosed fence runs to the end of its container, or of the text.
 * Front matter is not code.
 */
export function codeBlockRanges(text: string): [start: number, end: number][] {
  const ranges: [number, number][] = [];
  const scanner = new BlockScanner();
  let start = parseFrontMatter(text)?.to ?? 0;
  while (start <= text.length) {
    const lineBreak = text.indexOf('\n', start);
    const end = lineBreak === -1 ? text.length : lineBreak + 1;
    scanner.feed(text.slice(start, lineBreak === -1 ? text.length : lineBreak));
    if (scanner.code) {
      const last = ranges[ranges.length - 1];
      if (last && last[1] === start) last[1] = end;
      else ranges.push([start, end]);
    }
    if (lineBreak === -1) break;
    start = end;
  }
  return ranges;
}
