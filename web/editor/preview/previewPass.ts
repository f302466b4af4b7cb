// The live preview's pass: over a window of the document (the visible part
// and a margin, widened to blank lines), walks the Markdown syntax tree and
// hands each node to the construct that takes it (constructs/), then runs
// the constructs' scans of the window's text and marks blank lines. The
// constructs decide which syntax is hidden, which lines and spans get
// classes and where widgets stand. Decorations carry their reveal range (see
// core/reveal.ts): inline syntax shows again while the caret is in its
// element; block widgets and list, quote and task markers never do.
import type { EditorState, Range, Text } from '@codemirror/state';
import type { Decoration } from '@codemirror/view';
import { ConstructContext, decoratorsByNode, previewScans } from './constructs';
import type { DocumentFacts } from './textReading';
import { pendingFencesOf } from './pendingFences';
import { treeWithoutPendingFences } from './pendingFenceTree';
import { WindowLines, type LineSource } from './textReading';

export interface PreviewWindow {
  from: number;
  to: number;
}

export interface PreviewBuild {
  lines: Range<Decoration>[];
  statics: Range<Decoration>[];
  atomic: { from: number; to: number }[];
}

export interface PassContext {
  filePath: string | null;
  facts: DocumentFacts;
}

/** How far the window is widened at most to reach a blank line. */
const maxWidenLines = 400;

/**
 * How far the window widens to a paragraph's edge, in characters. A
 * paragraph of megabytes (a document of one long line) is decorated around
 * the window only: decorating all of it would cost seconds per keystroke.
 */
const maxWidenLength = 20_000;

/**
 * Whether the characters `from`–`to` of `text` are all blanks, by the same
 * rule as `String.prototype.trim` (asked of one character only beyond
 * ASCII); a line of text is told at its first character, with no slice.
 */
function isBlankText(text: string, from: number, to: number): boolean {
  for (let i = from; i < to; i++) {
    const c = text.charCodeAt(i);
    if (c === 32 || (c >= 9 && c <= 13)) continue;
    if (c < 128 || text[i].trim() !== '') return false;
  }
  return true;
}

/** Whether a line holds only blanks; a long line is read only as far as its first non-blank. */
function isBlankLine(doc: LineSource, line: { from: number; to: number }): boolean {
  for (let at = line.from; at < line.to; at += 256) {
    const piece = doc.sliceString(at, Math.min(line.to, at + 256));
    if (!isBlankText(piece, 0, piece.length)) return false;
  }
  return true;
}

/**
 * The lines of the window that no block widget covers (a block covers the
 * lines starting within it, either end included): the blocks sorted by
 * start once, and for each line the furthest end of those starting at or
 * before it, so the lines and blocks are each read once.
 */
function uncoveredLines(atomic: readonly { from: number; to: number }[]) {
  const blocks = [...atomic].sort((a, b) => a.from - b.from);
  let next = 0;
  let furthestEnd = -1;
  return (lineFrom: number): boolean => {
    while (next < blocks.length && blocks[next].from <= lineFrom) {
      furthestEnd = Math.max(furthestEnd, blocks[next].to);
      next++;
    }
    return furthestEnd < lineFrom;
  };
}

/**
 * The start of the paragraph around `pos`, at most `maxWidenLines` lines
 * and `maxWidenLength` characters before it. Lines are read only until the
 * length limit is passed: the answer is that limit then, whatever follows.
 */
function paragraphStart(doc: Text, pos: number): number {
  let line = doc.lineAt(pos);
  for (let i = 0; i < maxWidenLines && line.number > 1; i++) {
    if (line.from <= pos - maxWidenLength) break;
    if (isBlankLine(doc, line)) break;
    line = doc.line(line.number - 1);
  }
  return Math.max(line.from, pos - maxWidenLength);
}

/** The end of the paragraph around `pos`, limited as `paragraphStart`'s start is. */
function paragraphEnd(doc: Text, pos: number): number {
  let line = doc.lineAt(pos);
  for (let i = 0; i < maxWidenLines && line.number < doc.lines; i++) {
    if (line.to >= pos + maxWidenLength) break;
    if (isBlankLine(doc, line)) break;
    line = doc.line(line.number + 1);
  }
  return Math.min(line.to, pos + maxWidenLength);
}

/**
 * Whether the text scans read `from`–`to` as nothing that reaches past it:
 * no dollar sign (no formula opens or closes there), no "<" (no HTML block
 * holding a details element) and no "[^" (no footnote). Read in pieces, so
 * a long stretch costs no copy of it.
 */
function holdsNothingScanned(doc: Text, from: number, to: number): boolean {
  for (let at = from; at < to; at += 4096) {
    const piece = doc.sliceString(Math.max(from, at - 1), Math.min(to, at + 4096));
    if (piece.includes('$') || piece.includes('<') || piece.includes('[^')) return false;
  }
  return true;
}

/**
 * Where the pass starts reading for a window starting at `pos`: the start
 * of its paragraph, so that the text scans never start inside a "$$" pair;
 * but the start of `pos`'s own line when the text in between holds nothing
 * a scan could pair across lines. A change log's list of commits has no
 * blank line for hundreds of lines, and reading all of them on both sides
 * made the pass two and a half times its window.
 */
function scanStart(doc: Text, pos: number): number {
  const paragraph = paragraphStart(doc, pos);
  const line = doc.lineAt(pos).from;
  return line > paragraph && holdsNothingScanned(doc, paragraph, line) ? line : paragraph;
}

/** Where the pass stops reading for a window ending at `pos` (see scanStart). */
function scanEnd(doc: Text, pos: number): number {
  const paragraph = paragraphEnd(doc, pos);
  const line = doc.lineAt(pos).to;
  return line < paragraph && holdsNothingScanned(doc, line, paragraph) ? line : paragraph;
}

/** The live-preview decorations of the window of `state`. */
export function buildPreviewDecorations(
  state: EditorState,
  window: PreviewWindow,
  { facts, filePath }: PassContext,
): PreviewBuild {
  const fullDoc = state.doc;
  const frontMatterEnd = facts.frontMatterEnd;
  const from = Math.max(0, Math.min(window.from, fullDoc.length));
  const to = Math.max(from, Math.min(window.to, fullDoc.length));
  const start = scanStart(fullDoc, from);
  const end = scanEnd(fullDoc, to);
  const windowText = fullDoc.sliceString(start, end);
  // Lines and slices of the window from its own text (cheap however large the document).
  const doc = new WindowLines(fullDoc, start, windowText);
  // A fence being typed must not turn the text below it into code until it is closed.
  const tree = treeWithoutPendingFences(state, pendingFencesOf(state), end);
  const context = new ConstructContext(state, tree, doc, start, end, windowText, facts, filePath);

  tree.iterate({
    from: start,
    to: end,
    enter: (node) => {
      if (node.from < context.skipUntil) return false;
      // Nothing inside the front matter but the front matter itself (the
      // document node is walked into even when the front matter is all there is).
      if (
        node.to <= frontMatterEnd &&
        frontMatterEnd > 0 &&
        node.name !== 'FrontMatter' &&
        !node.type.isTop
      )
        return false;
      const decorate = decoratorsByNode.get(node.name);
      return decorate ? decorate(node, context) : true;
    },
  });

  for (const scan of previewScans) scan(context);

  // Blank lines, outside the blocks drawn.
  const atomic = context.atomic;
  const uncovered = uncoveredLines(atomic);
  let previousBlank = false;
  for (let pos = start; pos <= end;) {
    // A line after the first starts at `pos`; it ends at the next line break
    // of the window, if any (the window's own string answers, no lookup).
    const lineBreak = pos > start ? windowText.indexOf('\n', pos - start) : -1;
    const line = lineBreak !== -1 ? { from: pos, to: start + lineBreak } : doc.lineAt(pos);
    const blank =
      line.from >= start && line.to <= end
        ? isBlankText(windowText, line.from - start, line.to - start)
        : isBlankLine(doc, line);
    if (uncovered(line.from) && blank) {
      context.addLine(
        line.from,
        previousBlank ? 'md-blank-line md-blank-line-extra' : 'md-blank-line',
      );
      previousBlank = true;
    } else previousBlank = false;
    pos = line.to + 1;
  }

  return { lines: context.lines, statics: context.statics, atomic };
}
