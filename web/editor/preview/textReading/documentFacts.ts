// Facts of the whole document that the preview of any part needs: link
// reference definitions, footnote numbers and where the front matter ends.
// They are worked out from the document's string only when an edit could
// change them (it touched a definition or footnote line, or the front
// matter); a keystroke elsewhere keeps them, so typing in a large document
// never reads all of it.
import type { ChangeSet, Text } from '@codemirror/state';
import { frontMatterEndIn, frontMatterScanLimit } from '../../../base/markdown';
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

const definitionLine =
  /^ {0,3}\[([^\]^\n][^\]\n]*)\]:[ \t]*(<[^>\n]*>|\S+)(?:[ \t]+("[^"\n]*"|'[^'\n]*'|\([^)\n]*\)))?[ \t]*$/gm;

/** Link definitions of a text; a later definition of a label replaces an earlier one. */
export function linkDefinitions(text: string): Map<string, LinkDefinition> {
  const found = new Map<string, LinkDefinition>();
  if (!text.includes(']:')) return found;
  definitionLine.lastIndex = 0;
  for (let m = definitionLine.exec(text); m; m = definitionLine.exec(text)) {
    let url = m[2];
    if (url.startsWith('<') && url.endsWith('>')) url = url.slice(1, -1);
    const title = m[3] ? m[3].slice(1, -1) : '';
    found.set(normalizeLabel(m[1]), { url, title });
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
