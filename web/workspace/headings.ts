// Headings of a Markdown text found line by line: for the outline, the
// table-of-contents command and jumps to a link's anchor. Fenced code is
// skipped; ATX and setext headings are recognised; every heading gets an
// anchor slug that is unique within the document.
import { frontMatterLineCount } from './frontMatter';
import { normalizeLineBreaks } from '../base/lineEndings';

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

const fenceOpening = /^\s*(`{3,}|~{3,})/;
const atxHeading = /^(#{1,6})[ \t]+(.*)$/;
const setextLevel1 = /^=+$/;
const setextLevel2 = /^-+$/;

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

/** The headings of the text in document order, after any front matter and outside fenced code. */
export function extractHeadings(text: string): Heading[] {
  const normalized = normalizeLineBreaks(text);
  const lines = normalized.split('\n');
  const headings: Heading[] = [];
  const allocate = createAnchorAllocator();
  const add = (level: number, headingText: string, index: number) => {
    headings.push({
      level,
      text: headingText,
      line: index + 1,
      anchor: allocate(headingSlug(headingText)),
    });
  };

  let fence: string | null = null;
  for (let i = frontMatterLineCount(normalized); i < lines.length; i += 1) {
    const line = lines[i];
    const fenceMatch = fenceOpening.exec(line);
    if (fenceMatch) {
      const fenceChar = fenceMatch[1][0];
      if (fence === null) fence = fenceChar;
      else if (fence === fenceChar) fence = null;
      continue;
    }
    if (fence !== null) continue;

    const atx = atxHeading.exec(line);
    if (atx) {
      const headingText = cleanHeadingText(atx[2]);
      if (headingText !== '') add(atx[1].length, headingText, i);
      continue;
    }
    // Most lines are not headings: look at the line below before cleaning this one.
    if (i + 1 >= lines.length) continue;
    const underline = lines[i + 1].trim();
    const level = setextLevel1.test(underline) ? 1 : setextLevel2.test(underline) ? 2 : 0;
    if (level === 0) continue;
    const headingText = cleanHeadingText(line.trim());
    if (headingText !== '') add(level, headingText, i);
  }
  return headings;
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
