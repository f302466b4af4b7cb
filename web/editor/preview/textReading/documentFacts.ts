// Facts of the whole document that the preview of any part needs: link
// reference definitions, footnote numbers and where the front matter ends.
// They are worked out from the document's string only when an edit could
// change them (it touched a definition or footnote line, or the front
// matter); a keystroke elsewhere keeps them, so typing in a large document
// never reads all of it.
import type { ChangeSet, Text } from '@codemirror/state';
import { frontMatterEndIn, frontMatterScanLimit, parseFrontMatter } from '../../../base/markdown';
import { docText, noteDocChange } from '../../core';
import { footnoteNumbers, normalizeLabel } from './textScans';

export interface LinkDefinition {
  url: string;
  title: string;
}

export interface DocumentFacts {
  definitions: ReadonlyMap<string, LinkDefinition>;
  footnotes: ReadonlyMap<string, number>;
  /** End of the leading front matter (0 without one). */
  frontMatterEnd: number;
}

/**
 * A definition written on one line: "[label]: destination", maybe a title,
 * maybe inside block quotes ("> ") and at the start of a list item ("- ",
 * "1. "), which the first group holds. A destination in angle brackets
 * must be followed by a blank or the line's end ("[a]: <b>(c)" defines
 * nothing), and a label holds no bracket.
 */
const definitionLine =
  /^((?: {0,3}>[ \t]?)*(?: {0,3}(?:[-+*]|\d{1,9}[.)])[ \t]{1,4})?) {0,3}\[([^[\]^\n][^[\]\n]*)\]:[ \t]*(<[^<>\n]*>|[^<\s]\S*)(?:[ \t]+("[^"\n]*"|'[^'\n]*'|\([^)\n]*\)))?[ \t]*$/gm;

/** The block-quote markers at the start of a line, and the rest of it. */
const quoteMarkers = /^((?: {0,3}>[ \t]?)*)(.*)$/;

function quoteDepth(markers: string): number {
  let depth = 0;
  for (const c of markers) if (c === '>') depth += 1;
  return depth;
}

/** A line of three or more backticks or tildes, indented at most three blanks; the rest of the line after them. */
const fenceLine = /^ {0,3}(`{3,}|~{3,})(.*)$/gm;

/**
 * Where the text's fenced code blocks end: for each, the offset of the line
 * after its closing fence (the text's length when unclosed), keyed by the
 * offset of its opening fence's line. A backtick fence whose info holds a
 * backtick opens nothing; a block closes at a fence of its character at
 * least as long with only blanks after it. Fences inside containers are
 * read as if at the top level.
 */
function fencedCodeBlocks(text: string): Map<number, number> {
  const blocks = new Map<number, number>();
  let open: { start: number; fence: string } | null = null;
  fenceLine.lastIndex = 0;
  for (let m = fenceLine.exec(text); m; m = fenceLine.exec(text)) {
    const [, fence, rest] = m;
    if (open === null) {
      if (fence[0] === '`' && rest.includes('`')) continue;
      open = { start: m.index, fence };
    } else if (
      fence[0] === open.fence[0] &&
      fence.length >= open.fence.length &&
      rest.trim() === ''
    ) {
      const lineBreak = text.indexOf('\n', m.index);
      blocks.set(open.start, lineBreak === -1 ? text.length : lineBreak + 1);
      open = null;
    }
  }
  if (open !== null) blocks.set(open.start, text.length);
  return blocks;
}

/** A line after which a definition opens a paragraph: blank, an ATX heading or a thematic break. */
const endsBlockAbove =
  /^(?:[ \t]*|[ \t]{0,3}#{1,6}(?:[ \t].*)?|[ \t]{0,3}(?:(?:-[ \t]*){3,}|(?:\*[ \t]*){3,}|(?:_[ \t]*){3,}))$/;

/**
 * Whether a definition written after `prefix` (its quote and list markers)
 * may start a block there, judging by the line above it: a list item's
 * first line always may; in a block quote, the first line of the quote
 * may; otherwise the line above, read inside the same quotes, must end a
 * block (blank, a heading or a rule).
 */
function opensAfter(prefix: string, above: string): boolean {
  const [, markers] = quoteMarkers.exec(prefix) ?? ['', ''];
  if (markers.length < prefix.length) return true;
  const [, aboveMarkers, aboveRest] = quoteMarkers.exec(above) ?? ['', '', above];
  const depth = quoteDepth(markers);
  const aboveDepth = quoteDepth(aboveMarkers);
  if (depth > aboveDepth) return true;
  return depth === aboveDepth && endsBlockAbove.test(aboveRest);
}

/**
 * Link definitions of a text; a later definition of a label replaces an
 * earlier one. A line written as a definition defines only where the block
 * structure lets it: not in fenced code, and not under a line of paragraph
 * text (a definition cannot interrupt a paragraph; it may follow
 * definitions, a blank line, a heading, a rule or a closing fence, and it
 * may start a block quote or a list item). Indented code and list items'
 * continuation lines are not told apart here: this runs over the whole text
 * whenever an edit touches a definition, so it reads only the lines written
 * as definitions and fences, not every line.
 */
export function linkDefinitions(text: string): Map<string, LinkDefinition> {
  const found = new Map<string, LinkDefinition>();
  if (!text.includes(']:')) return found;
  const written: RegExpExecArray[] = [];
  definitionLine.lastIndex = 0;
  for (let m = definitionLine.exec(text); m; m = definitionLine.exec(text)) written.push(m);
  if (written.length === 0) return found;

  const textStart = parseFrontMatter(text)?.to ?? 0;
  const fences = fencedCodeBlocks(text);
  const fenceStarts = [...fences.keys()];
  let fence = 0;
  let codeEnd = -1;
  let definedLineEnd = -1;
  for (const m of written) {
    const lineStart = m.index;
    if (lineStart < textStart) continue;
    // The fenced blocks that start before the line: is it in the last of them?
    while (fence < fenceStarts.length && fenceStarts[fence] < lineStart) {
      codeEnd = Math.max(codeEnd, fences.get(fenceStarts[fence]) ?? -1);
      fence += 1;
    }
    if (lineStart < codeEnd) continue;
    const aboveStart = text.lastIndexOf('\n', lineStart - 2) + 1;
    const opens =
      lineStart === textStart ||
      lineStart === codeEnd ||
      definedLineEnd === lineStart - 1 ||
      opensAfter(m[1], text.slice(aboveStart, lineStart - 1));
    if (!opens) continue;
    let url = m[3];
    if (url.startsWith('<') && url.endsWith('>')) url = url.slice(1, -1);
    const title = m[4] ? m[4].slice(1, -1) : '';
    found.set(normalizeLabel(m[2]), { url, title });
    definedLineEnd = lineStart + m[0].length;
  }
  return found;
}

function frontMatterEndOf(doc: Text): number {
  return frontMatterEndIn(doc.length, (from, to) => doc.sliceString(from, to));
}

/** The facts of a document, read whole. */
export function readDocumentFacts(doc: Text): DocumentFacts {
  const text = docText(doc);
  return {
    definitions: linkDefinitions(text),
    footnotes: footnoteNumbers(text),
    frontMatterEnd: frontMatterEndOf(doc),
  };
}

const relevant = /\]:|\[\^|^ {0,3}\[/m;

/** Lines up to this length are read whole to tell whether an edit touched the facts. */
const wholeLineCheckLength = 4096;
/** Around an edit in a longer line, the text read on each side of it. */
const longLineReach = 256;

/**
 * The text an edit's check reads: the lines it touched, or, in a line of
 * megabytes, the line's start (a definition starts there) and the text
 * around the edit (a footnote reference or "]:" it may have made or broken),
 * so typing in such a line does not scan all of it per keystroke.
 */
function touchedText(doc: Text, from: number, to: number): string {
  const first = doc.lineAt(from);
  const last = doc.lineAt(to);
  if (last.to - first.from <= wholeLineCheckLength) return doc.sliceString(first.from, last.to);
  const head = doc.sliceString(first.from, Math.min(first.to, first.from + 8));
  const around = doc.sliceString(
    Math.max(first.from, from - longLineReach),
    Math.min(last.to, to + longLineReach),
  );
  return `${head}\n${around}`;
}

/** Whether the text of the lines an edit touched (before or after it) could change definitions or footnotes. */
function touchesFacts(before: Text, after: Text, changes: ChangeSet): boolean {
  let touched = false;
  changes.iterChangedRanges((fromA, toA, fromB, toB) => {
    if (touched) return;
    if (
      relevant.test(touchedText(before, fromA, toA)) ||
      relevant.test(touchedText(after, fromB, toB))
    )
      touched = true;
  });
  return touched;
}

/** The facts after an edit: the old ones when the edit cannot have changed them. */
export function updateDocumentFacts(
  facts: DocumentFacts,
  before: Text,
  after: Text,
  changes: ChangeSet,
): DocumentFacts {
  let frontMatterEnd = facts.frontMatterEnd;
  let nearStart = false;
  changes.iterChangedRanges((fromA) => {
    if (fromA <= frontMatterScanLimit) nearStart = true;
  });
  if (nearStart) frontMatterEnd = frontMatterEndOf(after);
  if (!touchesFacts(before, after, changes)) {
    return frontMatterEnd === facts.frontMatterEnd ? facts : { ...facts, frontMatterEnd };
  }
  noteDocChange(before, after, changes);
  return readDocumentFacts(after);
}
