// Finds where image link destinations stand in Markdown text: inline images,
// the reference definitions that images use, and the src of HTML img tags.
// Code (fenced blocks and inline code spans) is not looked into: a link
// written there is shown as text, not loaded, so it is neither a reference
// nor something a rewrite may touch.

/** One image destination in the text; `start`/`end` delimit `source` exactly. */
export interface ImageLinkSite {
  source: string;
  start: number;
  end: number;
  kind: 'inline' | 'definition' | 'html';
}

const fenceOpen = /^ {0,3}(`{3,}|~{3,})/;

/** Replaces every character in [start, end) except line breaks by a space. */
function blank(chars: string[], start: number, end: number): void {
  for (let i = start; i < end; i += 1) {
    if (chars[i] !== '\n' && chars[i] !== '\r') chars[i] = ' ';
  }
}

/** Blanks fenced code blocks (an unclosed fence runs to the end of the text). */
function blankFences(text: string, chars: string[]): void {
  let offset = 0;
  let fence: { char: string; length: number; start: number } | null = null;
  for (const line of text.split('\n')) {
    const lineEnd = offset + line.length;
    const body = line.endsWith('\r') ? line.slice(0, -1) : line;
    if (fence === null) {
      const open = fenceOpen.exec(body);
      // A backtick fence's info string may not contain backticks.
      if (open && !(open[1][0] === '`' && body.slice(open[0].length).includes('`'))) {
        fence = { char: open[1][0], length: open[1].length, start: offset };
      }
    } else {
      const close = /^ {0,3}(`+|~+)[ \t]*$/.exec(body);
      if (close && close[1][0] === fence.char && close[1].length >= fence.length) {
        blank(chars, fence.start, lineEnd);
        fence = null;
      }
    }
    offset = lineEnd + 1;
  }
  if (fence !== null) blank(chars, fence.start, text.length);
}

/**
 * Blanks inline code spans: a run of n backticks up to the next run of
 * exactly n backticks, not across a blank line. An unmatched run is text.
 */
function blankCodeSpans(masked: string, chars: string[]): void {
  const runs = Array.from(masked.matchAll(/`+/g), (m) => ({ index: m.index, length: m[0].length }));
  let i = 0;
  while (i < runs.length) {
    const open = runs[i];
    let closeAt = -1;
    if (!isEscaped(masked, open.index)) {
      for (let j = i + 1; j < runs.length; j += 1) {
        if (runs[j].length === open.length) {
          closeAt = j;
          break;
        }
      }
    }
    if (closeAt !== -1) {
      const close = runs[closeAt];
      if (!/\n[ \t]*\r?\n/.test(masked.slice(open.index, close.index))) {
        blank(chars, open.index, close.index + close.length);
        i = closeAt + 1;
        continue;
      }
    }
    i += 1;
  }
}

/** The text with code blanked out, the same length, line breaks kept. */
export function maskCode(text: string): string {
  if (!text.includes('`') && !text.includes('~')) return text;
  const chars = text.split('');
  blankFences(text, chars);
  const afterFences = chars.join('');
  if (afterFences.includes('`')) blankCodeSpans(afterFences, chars);
  return chars.join('');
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
  const masked = maskCode(text);
  const sites: ImageLinkSite[] = [];
  const inlineStarts = new Set<number>();

  for (const match of masked.matchAll(inlineImage)) {
    if (isEscaped(masked, match.index)) continue;
    inlineStarts.add(match.index);
    const site = groupSite(match, [2, 3], 'inline');
    if (site) sites.push({ ...site, source: text.slice(site.start, site.end) });
  }

  const usedLabels = new Set<string>();
  for (const match of masked.matchAll(referenceImage)) {
    if (inlineStarts.has(match.index) || isEscaped(masked, match.index)) continue;
    if (masked[match.index + match[0].length] === '(') continue;
    const second = match[2] !== undefined ? normalizeLabel(match[2]) : '';
    const label = second !== '' ? second : normalizeLabel(match[1]);
    if (label !== '') usedLabels.add(label);
  }

  if (usedLabels.size > 0) {
    const seen = new Set<string>();
    for (const match of masked.matchAll(definition)) {
      const label = normalizeLabel(match[1]);
      if (seen.has(label)) continue;
      seen.add(label);
      if (!usedLabels.has(label)) continue;
      const site = groupSite(match, [2, 3], 'definition');
      if (site) sites.push({ ...site, source: text.slice(site.start, site.end) });
    }
  }

  for (const match of masked.matchAll(imgTag)) {
    const site = groupSite(match, [1, 2], 'html');
    if (site) sites.push({ ...site, source: text.slice(site.start, site.end) });
  }

  return sites.sort((a, b) => a.start - b.start);
}
