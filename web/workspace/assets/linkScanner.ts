// Finds where image link destinations stand in Markdown text: inline images,
// the reference definitions that images use, and the src of HTML img tags.
// Code (fenced and indented code blocks, as the shared block scanner finds
// them, and inline code spans) is not looked into: a link written there is
// shown as text, not loaded, so it is neither a reference nor something a
// rewrite may touch.
import { codeBlockRanges } from '../../base/markdown';

/** One image destination in the text; `start`/`end` delimit `source` exactly. */
export interface ImageLinkSite {
  source: string;
  start: number;
  end: number;
  kind: 'inline' | 'definition' | 'html';
}

type Range = [start: number, end: number];

/**
 * Inline code spans outside the code blocks: a run of n backticks up to
 * the next run of exactly n backticks, not across a blank line or a code
 * block. An unmatched run is text.
 */
function codeSpanRanges(text: string, blocks: readonly Range[]): Range[] {
  const runs: { index: number; length: number }[] = [];
  let block = 0;
  for (let at = text.indexOf('`'); at !== -1;) {
    while (block < blocks.length && blocks[block][1] <= at) block += 1;
    if (block < blocks.length && blocks[block][0] <= at) {
      at = text.indexOf('`', blocks[block][1]);
      continue;
    }
    let end = at + 1;
    while (text.charCodeAt(end) === 96) end += 1;
    runs.push({ index: at, length: end - at });
    at = text.indexOf('`', end);
  }
  // For each run, the position of the next run of the same length.
  const nextSame = new Array<number>(runs.length).fill(-1);
  const lastOfLength = new Map<number, number>();
  for (let i = runs.length - 1; i >= 0; i -= 1) {
    nextSame[i] = lastOfLength.get(runs[i].length) ?? -1;
    lastOfLength.set(runs[i].length, i);
  }
  /** Start of the first code block at or after a position (blocks are sorted). */
  const blockAfter = (position: number): number => {
    let low = 0;
    let high = blocks.length;
    while (low < high) {
      const middle = (low + high) >> 1;
      if (blocks[middle][0] < position) low = middle + 1;
      else high = middle;
    }
    return low < blocks.length ? blocks[low][0] : Infinity;
  };
  const ranges: Range[] = [];
  let i = 0;
  while (i < runs.length) {
    const open = runs[i];
    const closeAt = isEscaped(text, open.index) ? -1 : nextSame[i];
    if (closeAt !== -1) {
      const close = runs[closeAt];
      const between = text.slice(open.index, close.index);
      const crossesLines = between.includes('\n');
      if (
        !crossesLines ||
        (!/\n[ \t]*\r?\n/.test(between) && blockAfter(open.index) > close.index)
      ) {
        ranges.push([open.index, close.index + close.length]);
        i = closeAt + 1;
        continue;
      }
    }
    i += 1;
  }
  return ranges;
}

/**
 * A test whether a position lies in code (a code block or an inline code
 * span); positions are asked in any order. The text is scanned at the
 * first question.
 */
export function codeTest(text: string): (position: number) => boolean {
  let ranges: Range[] | null = null;
  return (position) => {
    if (ranges === null) {
      const blocks = codeBlockRanges(text);
      ranges = [...blocks, ...codeSpanRanges(text, blocks)].sort((a, b) => a[0] - b[0]);
    }
    let low = 0;
    let high = ranges.length - 1;
    while (low <= high) {
      const middle = (low + high) >> 1;
      const [start, end] = ranges[middle];
      if (position < start) high = middle - 1;
      else if (position >= end) low = middle + 1;
      else return true;
    }
    return false;
  };
}

/** True when the character at `index` is escaped by an odd run of backslashes. */
function isEscaped(text: string, index: number): boolean {
  let count = 0;
  for (let i = index - 1; i >= 0 && text[i] === '\\'; i -= 1) count += 1;
  return count % 2 === 1;
}

/** Reference labels match after trimming, collapsing blank runs and lower-casing. */
export function normalizeLabel(label: string): string {
  return label.trim().replace(/\s+/g, ' ').toLowerCase();
}

const inlineImage =
  /!\[([^\]\r\n]*)\]\(\s*(?:<([^>\r\n]*)>|([^\s)"']+))(?:\s+(?:"[^"]*"|'[^']*'))?\s*\)/dg;
const referenceImage = /!\[([^\]\r\n]*)\](?:\[([^\]\r\n]*)\])?/g;
const definition =
  /^ {0,3}\[([^\]\r\n]+)\]:[ \t]*(?:<([^>\r\n]*)>|([^\s"']+))(?:[ \t]+(?:"[^"\r\n]*"|'[^'\r\n]*'|\([^)\r\n]*\)))?[ \t]*\r?$/dgm;
const imgTag = /<img\b[^>]*?\ssrc\s*=\s*(?:"([^"]*)"|'([^']*)')/dgi;

/** The first of the given groups that took part in the match, with its position. */
function groupSite(
  match: RegExpExecArray,
  groups: number[],
  kind: ImageLinkSite['kind'],
): ImageLinkSite | null {
  for (const group of groups) {
    const value = match[group];
    const indices = match.indices?.[group];
    if (value !== undefined && indices) {
      return { source: value, start: indices[0], end: indices[1], kind };
    }
  }
  return null;
}

/**
 * Every image destination of the text in text order: inline image
 * destinations, destinations of reference definitions whose label an image
 * uses (the first definition of a label counts), and quoted src attributes
 * of img tags. Positions index the original text.
 */
export function scanImageLinks(text: string): ImageLinkSite[] {
  const inCode = codeTest(text);
  const sites: ImageLinkSite[] = [];
  const inlineStarts = new Set<number>();
  const take = (site: ImageLinkSite | null) => {
    if (site && !inCode(site.start)) sites.push(site);
  };

  for (const match of text.matchAll(inlineImage)) {
    if (isEscaped(text, match.index) || inCode(match.index)) continue;
    inlineStarts.add(match.index);
    take(groupSite(match, [2, 3], 'inline'));
  }

  const usedLabels = new Set<string>();
  for (const match of text.matchAll(referenceImage)) {
    if (inlineStarts.has(match.index) || isEscaped(text, match.index) || inCode(match.index)) {
      continue;
    }
    if (text[match.index + match[0].length] === '(') continue;
    const second = match[2] !== undefined ? normalizeLabel(match[2]) : '';
    const label = second !== '' ? second : normalizeLabel(match[1]);
    if (label !== '') usedLabels.add(label);
  }

  if (usedLabels.size > 0) {
    const seen = new Set<string>();
    for (const match of text.matchAll(definition)) {
      if (inCode(match.index)) continue;
      const label = normalizeLabel(match[1]);
      if (seen.has(label)) continue;
      seen.add(label);
      if (usedLabels.has(label)) take(groupSite(match, [2, 3], 'definition'));
    }
  }

  for (const match of text.matchAll(imgTag)) {
    if (!inCode(match.index)) take(groupSite(match, [1, 2], 'html'));
  }

  return sites.sort((a, b) => a.start - b.start);
}
