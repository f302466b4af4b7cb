// Headings of a Markdown text: for the outline, the table-of-contents
// command and jumps to a link's anchor. The headings of the document's top
// level are found by the shared block scanner (or, in the editor, read from
// its syntax tree as `HeadingSite`s); every heading gets an anchor slug that
// is unique within the document.
import { BlockScanner } from './blockScanner';
import { frontMatterLineCount } from './frontMatter';
import { HeadingList, type Heading, type HeadingSite } from './headingList';
import { HeadingNamer, type CleanedText } from './headingNames';

export type { Heading, HeadingSite } from './headingList';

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

/**
 * Finds the headings of the document's top level (not those inside block
 * quotes or list items) in lines fed to it one at a time, read with the
 * shared block scanner from a place where the block structure starts
 * afresh. Feeding can stop and resume at any line, so a long text can be
 * read in slices.
 */
export class HeadingSiteScanner {
  /** The headings found so far, in order. */
  readonly sites: HeadingSite[] = [];
  private readonly scanner = new BlockScanner();
  // The lines since the last blank one: a setext heading's text is among them.
  private recent: string[] = [];
  private recentStart = 0;

  /** `firstLine` is the 1-based number of the first line fed. */
  constructor(private readonly firstLine = 1) {}

  /**
   * No block is open after the lines fed so far: from the next line on, this
   * scanner finds the same headings as one started afresh at that line.
   */
  get atRest(): boolean {
    return this.scanner.atRest;
  }

  /**
   * The line just fed follows a blank line and begins a block at the top
   * level, every block open above it ended (the chunked parser's place for a
   * cut), and is no list item: from that line on, this scanner finds the
   * same headings as one started afresh there.
   */
  get startedAfresh(): boolean {
    const scanner = this.scanner;
    return this.afterBlank && scanner.topLevelStart && !scanner.opensListItem;
  }
  private afterBlank = false;
  private lastBlank = false;

  /** Reads the next line (without its line break). */
  feed(line: string): void {
    const scanner = this.scanner;
    scanner.feed(line);
    this.afterBlank = this.lastBlank;
    this.lastBlank = scanner.blank;
    const index = scanner.lineIndex;
    if (scanner.blank) {
      this.recent = [];
      this.recentStart = index + 1;
      return;
    }
    this.recent.push(line);
    if (scanner.headingLevel === 0 || !scanner.headingTopLevel) return;
    const text =
      scanner.headingLine === index
        ? scanner.atxText
        : this.recent
            .slice(scanner.headingLine - this.recentStart, index - this.recentStart)
            .map((part) => part.trim())
            .join(' ');
    this.sites.push({
      level: scanner.headingLevel,
      text,
      line: this.firstLine + scanner.headingLine,
    });
    this.recent = [];
    this.recentStart = index + 1;
  }
}

/**
 * The headings of the document's top level in the given lines (see
 * `HeadingSiteScanner`); `firstLine` is the 1-based number of the first line.
 */
export function scanHeadingSites(lines: Iterable<string>, firstLine = 1): HeadingSite[] {
  const scanner = new HeadingSiteScanner(firstLine);
  for (const line of lines) scanner.feed(line);
  return scanner.sites;
}

// Cleaning a heading's text takes several regular-expression passes; a
// large document has thousands of headings and the outline reads them all
// after every pause in typing, while an edit changes one or two. So each
// written text's cleaning is kept, up to a bound past which the memory is
// simply started afresh.
const cleanedTexts = new Map<string, CleanedText>();
const cleanedTextLimit = 50_000;

/** The cleaned text and slug of a heading text as written, kept for the next reading. */
export function cleanedHeadingText(written: string): CleanedText {
  let cleaned = cleanedTexts.get(written);
  if (cleaned === undefined) {
    const text = cleanHeadingText(written);
    cleaned = { text, slug: text === '' ? '' : headingSlug(text) };
    if (cleanedTexts.size >= cleanedTextLimit) cleanedTexts.clear();
    cleanedTexts.set(written, cleaned);
  }
  return cleaned;
}

// The last list of headings named, kept so that the next list (after an
// edit, mostly the same) is built and named only where it differs. Every
// naming goes through it, so the namer's last list is always the list's.
const namer = new HeadingNamer(cleanedHeadingText);
const lastList = new HeadingList(namer);

/**
 * The outline's headings from found sites: texts cleaned
 * (`cleanHeadingText`), headings whose cleaned text is empty dropped, each
 * given its unique anchor in order ("slug", then "slug-1", ... past the
 * ones taken; "section" for an empty slug). Sites equal to the last call's
 * give the same heading objects (see `HeadingList`); the result must not be
 * changed.
 */
export function headingsFromSites(sites: readonly HeadingSite[]): Heading[] {
  return lastList.read(sites);
}

/**
 * `headingsFromSites` in steps: each `step(budgetMs)` names for about that
 * long and answers null while headings are left, then the headings.
 */
export function headingsFromSitesInSteps(sites: readonly HeadingSite[]): {
  step(budgetMs: number): Heading[] | null;
} {
  const naming = namer.nameInSteps(sites.map((site) => site.text));
  return {
    step(budgetMs) {
      const names = naming.step(budgetMs);
      return names && lastList.adopt(sites, names);
    },
  };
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
