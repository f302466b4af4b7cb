// Headings of a Markdown text: for the outline, the table-of-contents
// command and jumps to a link's anchor. The headings of the document's top
// level are found by the shared block scanner (or, in the editor, read from
// its syntax tree as `HeadingSite`s); every heading gets an anchor slug that
// is unique within the document.
import { BlockScanner } from './blockScanner';
import { frontMatterLineCount } from './frontMatter';

export interface Heading {
  level: number;
  /** Cleaned heading text (`cleanHeadingText`). */
  text: string;
  /** 1-based line number in the text. */
  line: number;
  /** Unique slug within the document. */
  anchor: string;
}

/**
 * The plain text of a heading: a closing "#" sequence removed, images
 * replaced by their alt text and links by their text, emphasis, strike and
 * code marks dropped, trimmed.
 */
export function cleanHeadingText(text: string): string {
  return text
    .replace(/\s+#+\s*$/, '')
    .replace(/!\[([^\]]*)\]\([^)]*\)/g, '$1')
    .replace(/\[([^\]]+)\]\([^)]*\)/g, '$1')
    .replace(/[*_~`]/g, '')
    .trim();
}

/**
 * The anchor slug of a heading text: cleaned, lower-cased, HTML tags and
 * every character other than letters, numbers, blanks and "-" removed,
 * blanks made "-", runs of "-" made one. May be empty.
 */
export function headingSlug(text: string): string {
  return cleanHeadingText(text)
    .toLowerCase()
    .replace(/<[^>]*>/g, '')
    .replace(/[^\p{L}\p{N}\s-]/gu, '')
    .trim()
    .replace(/\s+/g, '-')
    .replace(/-+/g, '-');
}

/** Hands out unique anchors: a taken "slug-n" raises n until the anchor is free. */
function createAnchorAllocator(): (slug: string) => string {
  const nextSuffix = new Map<string, number>();
  const used = new Set<string>();
  return (slug) => {
    const base = slug === '' ? 'section' : slug;
    let suffix = nextSuffix.get(base) ?? 0;
    let anchor = suffix === 0 ? base : `${base}-${suffix}`;
    while (used.has(anchor)) {
      suffix += 1;
      anchor = `${base}-${suffix}`;
    }
    used.add(anchor);
    nextSuffix.set(base, suffix + 1);
    return anchor;
  };
}

/** A heading as a scan finds it, before its text is cleaned and its anchor given. */
export interface HeadingSite {
  level: number;
  /** The heading's text as written: an ATX heading's without its "#" marks, a setext heading's lines joined with a blank. */
  text: string;
  /** 1-based line number of the heading's first line. */
  line: number;
}

/**
 * The headings of the document's top level (not those inside block quotes
 * or list items) in the given lines, read with the shared block scanner
 * from a place where the block structure starts afresh; `firstLine` is the
 * 1-based number of the first line.
 */
export function scanHeadingSites(lines: Iterable<string>, firstLine = 1): HeadingSite[] {
  const sites: HeadingSite[] = [];
  const scanner = new BlockScanner();
  // The lines since the last blank one: a setext heading's text is among them.
  let recent: string[] = [];
  let recentStart = 0;
  for (const line of lines) {
    scanner.feed(line);
    const index = scanner.lineIndex;
    if (scanner.blank) {
      recent = [];
      recentStart = index + 1;
      continue;
    }
    recent.push(line);
    if (scanner.headingLevel === 0 || !scanner.headingTopLevel) continue;
    const text =
      scanner.headingLine === index
        ? scanner.atxText
        : recent
            .slice(scanner.headingLine - recentStart, index - recentStart)
            .map((part) => part.trim())
            .join(' ');
    sites.push({ level: scanner.headingLevel, text, line: firstLine + scanner.headingLine });
    recent = [];
    recentStart = index + 1;
  }
  return sites;
}

/** A heading text as written, cleaned and made a slug. */
interface CleanedHeadingText {
  text: string;
  slug: string;
}

// Cleaning a heading's text takes several regular-expression passes; a
// large document has thousands of headings and the outline reads them all
// after every pause in typing, while an edit changes one or two. So each
// written text's cleaning is kept, up to a bound past which the memory is
// simply started afresh.
const cleanedTexts = new Map<string, CleanedHeadingText>();
const cleanedTextLimit = 50_000;

function cleanedHeadingText(written: string): CleanedHeadingText {
  let cleaned = cleanedTexts.get(written);
  if (cleaned === undefined) {
    const text = cleanHeadingText(written);
    cleaned = { text, slug: text === '' ? '' : headingSlug(text) };
    if (cleanedTexts.size >= cleanedTextLimit) cleanedTexts.clear();
    cleanedTexts.set(written, cleaned);
  }
  return cleaned;
}

/** What the written texts of a list of sites were named: cleaned text and anchor, or null where dropped. */
interface SiteNames {
  written: readonly string[];
  names: readonly ({ text: string; anchor: string } | null)[];
}

// The names of the last list named. A heading's anchor depends on every
// heading before it, so one list is named as a whole; but after most edits
// the written texts are the same ones in the same order (only lines moved),
// and their names are then the same too.
let lastNames: SiteNames | null = null;

function sameWrittenTexts(sites: readonly HeadingSite[], written: readonly string[]): boolean {
  if (sites.length !== written.length) return false;
  for (let i = 0; i < sites.length; i += 1) if (sites[i].text !== written[i]) return false;
  return true;
}

function nameSites(sites: readonly HeadingSite[]): SiteNames {
  if (lastNames && sameWrittenTexts(sites, lastNames.written)) return lastNames;
  const allocate = createAnchorAllocator();
  const names = sites.map((site) => {
    const { text, slug } = cleanedHeadingText(site.text);
    return text === '' ? null : { text, anchor: allocate(slug) };
  });
  lastNames = { written: sites.map((site) => site.text), names };
  return lastNames;
}

/**
 * The outline's headings from found sites: texts cleaned
 * (`cleanHeadingText`), headings whose cleaned text is empty dropped, each
 * given its unique anchor in order.
 */
export function headingsFromSites(sites: readonly HeadingSite[]): Heading[] {
  const { names } = nameSites(sites);
  const headings: Heading[] = [];
  sites.forEach((site, index) => {
    const name = names[index];
    if (name)
      headings.push({ level: site.level, text: name.text, line: site.line, anchor: name.anchor });
  });
  return headings;
}

/**
 * The headings of the text's top level in document order, after any front
 * matter, found by the shared block scanner (CommonMark's rules: code
 * blocks hold no headings, a setext heading starts at its paragraph's first
 * line).
 */
export function extractHeadings(text: string): Heading[] {
  const normalized = text.indexOf('\r') === -1 ? text : text.replace(/\r\n?/g, '\n');
  const lines = normalized.split('\n');
  const skipped = frontMatterLineCount(normalized);
  return headingsFromSites(
    scanHeadingSites(skipped > 0 ? lines.slice(skipped) : lines, skipped + 1),
  );
}

/**
 * A Markdown list of links to every heading, indented two spaces per level
 * below the document's smallest level; "" when there are no headings.
 */
export function buildToc(text: string): string {
  const headings = extractHeadings(text);
  if (headings.length === 0) return '';
  const top = headings.reduce((least, h) => Math.min(least, h.level), 6);
  return headings.map((h) => `${'  '.repeat(h.level - top)}- [${h.text}](#${h.anchor})`).join('\n');
}

function decodeAnchor(anchor: string): string {
  try {
    return decodeURIComponent(anchor);
  } catch {
    return anchor;
  }
}

/**
 * The 1-based line of the first heading whose anchor or text equals the
 * percent-decoded anchor; undefined for an empty anchor or no match.
 */
export function findHeadingLine(text: string, anchor: string): number | undefined {
  const wanted = decodeAnchor(anchor);
  if (wanted === '') return undefined;
  return extractHeadings(text).find((h) => h.anchor === wanted || h.text === wanted)?.line;
}
