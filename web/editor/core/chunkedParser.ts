// Markdown parsing for large documents in independent chunks.
//
// The Markdown parser re-parses incrementally, but every edit still rebuilds
// the document's top node over all of its blocks, which costs tens of
// milliseconds per keystroke in a document of several megabytes. This
// parser cuts the text at places where Markdown's block structure is known
// to start afresh and parses each chunk on its own; after an edit only the
// changed chunk is parsed again, and every other chunk's tree is reused
// whole. The changed chunk's own parse reuses the blocks of its earlier
// tree that the edit left alone, so a keystroke parses about a paragraph.
//
// A cut is made only before a line that follows a blank line and begins a
// block at the document's top level, as the shared block scanner reads the
// text (CommonMark's rules: every quote, list, fence, indented code and
// HTML block open before it has ended), and never before a list item (it
// may continue the list above) or a "---" line (a chunk is parsed as a
// document of its own, where that line would open front matter). Leading
// front matter is read as one block, never cut. Each chunk then yields
// exactly the nodes a whole-document parse yields. Each parsed chunk is
// checked as well: when a block of the chunk runs into the blank line before
// the cut (a fence or HTML block the scan took for closed), the cut is
// dropped and the chunk parsed longer. A chunk is reused only while the
// line after it still allows the cut; that check sees only the line, so it
// asks for more: a line that starts in the first column.
//
// A paragraph of one over-long line (a whole document on one line) would
// still be one chunk, parsed in one go however long it is, with the window
// frozen meanwhile. Such a line is cut inside as well when it stands alone
// at the top level (a blank line or the chunk's start above it, a letter
// first, no setext underline or table delimiter row below): after a space and before a
// letter, every `chunkTargetLength` characters or so. Each piece parses as a
// paragraph of its own, which is what the line is, so only its node is cut
// in pieces; the text stays as it is. A chunk ending inside such a line must
// end with its paragraph, and a reused one only while the line still stands
// alone.
//
// In an editor the parse need not cover text far above what is on screen:
// when the next unparsed text starts well before the viewport, the parse
// scans (without parsing) to the last cut some way above the viewport (so
// that small moves of the viewport stay clear of it), leaves an
// empty placeholder for the text in between and tells the editor's parse
// context, which parses that text when it scrolls into view. Opening a large
// document in the middle, or typing there before the background parse has
// come by, then costs a scan instead of a parse of everything above.
import { ParseContext } from '@codemirror/language';
import { Text } from '@codemirror/state';
import { NodeType, Parser, Tree, TreeFragment, type Input, type PartialParse } from '@lezer/common';
import { BlockScanner, frontMatterEndIn } from '../../base/markdown';

/** Documents shorter than this are parsed whole by the Markdown parser. */
export const chunkedParseMinLength = 64 * 1024;
/** A chunk ends at the first possible cut after this many characters. */
export const chunkTargetLength = 4096;
/** Chunks are grouped under anonymous nodes of at most this many children. */
const groupSize = 32;
/** A lone paragraph line longer than this is cut inside (see above). */
export const longLineCutLength = 64 * 1024;
/** Unparsed text at least this far above the viewport is skipped until it comes into view. */
export const skipBeforeViewportLength = 64 * 1024;
/**
 * A skip ends at least this far above the viewport. The viewport moves a
 * little after a jump (the view measures what it drew) and with every
 * scroll; skipped text coming into view makes the editor restart the parse
 * from the last text it has (and scan again for the next skip), so a skip
 * ending right at the viewport's start was undone again and again.
 */
export const parsedAboveViewportLength = 16 * 1024;

/** Trees this parser produced (top nodes), chunk nodes and grouping nodes inside them. */
const chunkedTrees = new WeakSet<Tree>();
const chunkNodes = new WeakSet<Tree>();
/** Placeholders for skipped text; reused like chunks while their text is unchanged. */
const skippedNodes = new WeakSet<Tree>();
/**
 * Chunks that start or end inside a line (an over-long paragraph line cut
 * in pieces): their first or last paragraph is a piece, which no parse of
 * other chunks may take for a block of its own.
 */
const piecesOfLines = new WeakSet<Tree>();
/**
 * Where the front matter ended when the first chunk (or placeholder) was
 * made: whether text is front matter depends on lines further down, so the
 * first chunk is reused only while that end stays the same.
 */
const frontMatterEnds = new WeakMap<Tree, number>();

/** Where the front matter at the start of the input ends (0 without one). */
function frontMatterEndOf(input: Input): number {
  return frontMatterEndIn(input.length, (from, to) => input.read(from, to));
}

const listItemStart = /^(?:[-+*]|\d{1,9}[.)])(?:[ \t]|$)/;
const frontMatterOpening = /^[ \t]*---[ \t]*$/;

/**
 * Whether a reused chunk may still end before a line, seeing only the line
 * (the chunk above ends with a blank line and has been checked to hold no
 * block running into it): a line in the first column that is no list item
 * closes every quote, list and indented code above it.
 */
function stillCutBefore(line: string): boolean {
  if (line === '') return false;
  const first = line.charCodeAt(0);
  if (first === 32 || first === 9 || first === 13) return false;
  return !listItemStart.test(line) && !frontMatterOpening.test(line);
}

/** Reads an input line by line from a position, in windows. */
class LineReader {
  private text = '';
  private textStart: number;
  constructor(
    private readonly input: Input,
    start: number,
  ) {
    this.textStart = start;
  }

  /**
   * The line starting at `pos` (without its break) and the start of the
   * next line, or null at the end. A line longer than the window is read
   * window by window and searched for its break only in the new text, so a
   * line of many megabytes costs time in proportion to its length.
   */
  lineAt(pos: number): { line: string; next: number } | null {
    if (pos >= this.input.length) return null;
    const offset = pos - this.textStart;
    const lineBreak = this.text.indexOf('\n', offset);
    if (lineBreak !== -1)
      return { line: this.text.slice(offset, lineBreak), next: this.textStart + lineBreak + 1 };
    const pieces = [this.text.slice(offset)];
    let end = this.textStart + this.text.length;
    for (;;) {
      if (end >= this.input.length) {
        const line = pieces.join('');
        this.text = line;
        this.textStart = pos;
        return { line, next: this.input.length };
      }
      const more = this.input.read(end, Math.min(this.input.length, end + 16384));
      const breakInMore = more.indexOf('\n');
      if (breakInMore !== -1) {
        pieces.push(more);
        this.text = pieces.join('');
        this.textStart = pos;
        const lineEnd = end + breakInMore;
        return { line: this.text.slice(0, lineEnd - pos), next: lineEnd + 1 };
      }
      pieces.push(more);
      end += more.length;
    }
  }
}

/** Whether the UTF-16 code is an ASCII letter: text starting with one starts a paragraph. */
function isLetter(code: number): boolean {
  return (code >= 65 && code <= 90) || (code >= 97 && code <= 122);
}

/** The line around `pos`: its start and its end (before the break). */
interface LineBounds {
  from: number;
  to: number;
}

/** The last line found per input, so the pieces of one long line find it once. */
const lastLineFound = new WeakMap<Input, LineBounds>();

/**
 * The line holding `pos`. An editor's input answers from its document's
 * line index; any other input is read in windows from `pos` (and the
 * answer kept for the next call on the same line).
 */
function lineBoundsAt(input: Input, pos: number): LineBounds {
  const doc = (input as { doc?: unknown }).doc;
  if (doc instanceof Text) {
    const line = doc.lineAt(pos);
    return { from: line.from, to: line.to };
  }
  const known = lastLineFound.get(input);
  if (known && known.from <= pos && pos <= known.to) return known;
  let from = pos;
  while (from > 0) {
    const start = Math.max(0, from - 16384);
    const lineBreak = input.read(start, from).lastIndexOf('\n');
    if (lineBreak !== -1) {
      from = start + lineBreak + 1;
      break;
    }
    from = start;
  }
  let to = pos;
  while (to < input.length) {
    const window = input.read(to, Math.min(input.length, to + 16384));
    const lineBreak = window.indexOf('\n');
    if (lineBreak !== -1) {
      to += lineBreak;
      break;
    }
    to += window.length;
  }
  const bounds = { from, to };
  lastLineFound.set(input, bounds);
  return bounds;
}

/**
 * Whether the line after the break at `lineEnd` (if any) leaves the
 * paragraph above it a paragraph: anything but a line of only "=", "-",
 * "|", ":" and blanks, which could make it a setext heading or a table's
 * header. A blank line or one of text goes; so does a block that
 * interrupts the paragraph, which ends it the same way after any piece.
 */
function paragraphStaysAbove(input: Input, lineEnd: number): boolean {
  if (lineEnd >= input.length) return true;
  const head = input.read(lineEnd + 1, Math.min(input.length, lineEnd + 1 + 256));
  const lineBreak = head.indexOf('\n');
  const line = lineBreak === -1 ? head : head.slice(0, lineBreak);
  return /^[ \t\r]*$/.test(line) || !/^[ \t]*[=|:-][=|: \t\r-]*$/.test(line);
}

/**
 * Whether `line` is long enough to be cut inside and is a paragraph's
 * first line as far as its surroundings show: a letter first, and nothing
 * below that could make the paragraph something else. What is above is the
 * caller's to judge.
 */
function isLoneLongLine(input: Input, line: LineBounds): boolean {
  return (
    line.to - line.from > longLineCutLength &&
    isLetter(input.read(line.from, line.from + 1).charCodeAt(0)) &&
    paragraphStaysAbove(input, line.to)
  );
}

/**
 * Whether a cut inside a line at `pos` still holds: the character before
 * it is a space and the one at it a letter, and the line still stands alone
 * (a blank line or the document's start above it).
 */
function midLineCutHolds(input: Input, pos: number): boolean {
  const around = input.read(pos - 1, pos + 1);
  if (around.charCodeAt(0) !== 32 || !isLetter(around.charCodeAt(1))) return false;
  const line = lineBoundsAt(input, pos);
  if (line.from === pos || !isLoneLongLine(input, line)) return false;
  if (line.from === 0) return true;
  const above = lineBoundsAt(input, line.from - 1);
  return (
    /^[ \t\r]*$/.test(input.read(above.from, Math.min(above.to, above.from + 256))) &&
    above.to - above.from <= 256
  );
}

/** Whether `pos` lies inside a line rather than at its start. */
function insideLine(input: Input, pos: number): boolean {
  return pos > 0 && pos < input.length && input.read(pos - 1, pos) !== '\n';
}

/**
 * The cuts inside the line part `from`–`lineEnd`: every
 * `chunkTargetLength` characters or more, at the first letter after a
 * space; none in a stretch without one.
 */
function* cutsInsideLine(input: Input, from: number, lineEnd: number): Generator<number> {
  const searchLength = 2048;
  for (let pos = from + chunkTargetLength; pos < lineEnd - 1;) {
    const window = input.read(pos - 1, Math.min(lineEnd, pos + searchLength));
    let found = -1;
    for (let i = 1; i < window.length; i += 1) {
      if (window.charCodeAt(i - 1) === 32 && isLetter(window.charCodeAt(i))) {
        found = i;
        break;
      }
    }
    if (found === -1) {
      pos += searchLength;
      continue;
    }
    const cut = pos - 1 + found;
    yield cut;
    pos = cut + chunkTargetLength;
  }
}

/**
 * The positions after `start` (itself a cut) where a chunk may start, in
 * order: starts of lines that follow a blank line and begin a top-level
 * block, other than list items and "---" lines, and places inside a lone
 * over-long paragraph line (see above). `start` may itself lie inside such
 * a line.
 */
function* possibleCuts(input: Input, start: number): Generator<number> {
  // Front matter is one block: the scan starts after it.
  let first = start === 0 ? frontMatterEndOf(input) : start;
  const scanner = new BlockScanner();
  let previousBlank = false;
  if (insideLine(input, first)) {
    const line = lineBoundsAt(input, first);
    if (isLoneLongLine(input, line)) yield* cutsInsideLine(input, first, line.to);
    if (line.to >= input.length) return;
    // The line is a paragraph's; the scanner needs no more than its start.
    scanner.feed(input.read(first, Math.min(line.to, first + 64)));
    first = line.to + 1;
  }
  let reader = new LineReader(input, first);
  for (let pos = first; ;) {
    if (
      (previousBlank || pos === first) &&
      pos < input.length &&
      isLetter(input.read(pos, pos + 1).charCodeAt(0))
    ) {
      const line = lineBoundsAt(input, pos);
      if (isLoneLongLine(input, line)) {
        // Read the line's start only: the whole line could be megabytes.
        scanner.feed(input.read(pos, pos + 64));
        if (scanner.topLevelStart && !scanner.opensListItem) {
          if (previousBlank) yield pos;
          yield* cutsInsideLine(input, pos, line.to);
        }
        previousBlank = false;
        if (line.to >= input.length) return;
        pos = line.to + 1;
        reader = new LineReader(input, pos);
        continue;
      }
    }
    const read = reader.lineAt(pos);
    if (!read) return;
    scanner.feed(read.line);
    if (
      previousBlank &&
      scanner.topLevelStart &&
      !scanner.opensListItem &&
      !frontMatterOpening.test(read.line)
    )
      yield pos;
    previousBlank = scanner.blank;
    pos = read.next;
  }
}

/** Whether the tree is a document this parser parsed in chunks. */
export function isChunkedTree(tree: Tree): boolean {
  return chunkedTrees.has(tree);
}

/**
 * Whether a node of a chunked tree is one of its pieces: a chunk (its
 * children are the chunk's blocks) or a placeholder for skipped text. The
 * same piece object always stands for the same text: a piece is reused only
 * while its text is unchanged.
 */
export function chunkedPieceKind(node: Tree): 'chunk' | 'skipped' | null {
  if (chunkNodes.has(node)) return 'chunk';
  if (skippedNodes.has(node)) return 'skipped';
  return null;
}

/**
 * The ranges of a chunked tree that hold no syntax (skipped text far above
 * the viewport, parsed once it comes into view), in order. Each starts and
 * ends where a chunk could.
 */
export function unparsedRanges(tree: Tree): { from: number; to: number }[] {
  const ranges: { from: number; to: number }[] = [];
  const visit = (node: Tree, start: number) => {
    node.children.forEach((child, index) => {
      if (!(child instanceof Tree) || chunkNodes.has(child)) return;
      const from = start + node.positions[index];
      if (skippedNodes.has(child)) ranges.push({ from, to: from + child.length });
      else visit(child, from);
    });
  };
  if (chunkedTrees.has(tree)) visit(tree, 0);
  return ranges;
}

/** Chunk nodes of earlier trees that can be reused, by their start in the new document. */
function reusableChunks(fragments: readonly TreeFragment[]): Map<number, Tree> {
  const found = new Map<number, Tree>();
  for (const fragment of fragments) {
    if (!chunkedTrees.has(fragment.tree)) continue;
    const visit = (tree: Tree, treeStart: number) => {
      tree.children.forEach((child, index) => {
        if (!(child instanceof Tree)) return;
        const start = treeStart + tree.positions[index];
        if (chunkNodes.has(child) || skippedNodes.has(child)) {
          const from = start - fragment.offset;
          if (from >= fragment.from && from + child.length <= fragment.to) found.set(from, child);
        } else {
          visit(child, start);
        }
      });
    };
    visit(fragment.tree, 0);
  }
  return found;
}

/**
 * The pieces of earlier chunks that still hold for the text `start`–`end`
 * of a chunk parsed again, as fragments in that chunk's own positions (its
 * start is 0). Given these, the Markdown parser reuses the blocks an edit
 * left alone and parses only around the edit, instead of the whole chunk.
 * Nothing before `reuseFrom` is offered (the front matter, whose extent
 * depends on lines further down, is always read afresh), nothing of
 * skipped placeholders, which hold no syntax, and nothing of chunks cut
 * inside a line.
 */
function chunkFragments(
  fragments: readonly TreeFragment[],
  start: number,
  end: number,
  reuseFrom: number,
): TreeFragment[] {
  const found: TreeFragment[] = [];
  for (const fragment of fragments) {
    if (!chunkedTrees.has(fragment.tree)) continue;
    const from = Math.max(fragment.from, start, reuseFrom);
    const to = Math.min(fragment.to, end);
    if (to <= from) continue;
    // `treeStart`: where `tree` starts in the fragment's tree.
    const visit = (tree: Tree, treeStart: number) => {
      tree.children.forEach((child, index) => {
        if (!(child instanceof Tree) || skippedNodes.has(child)) return;
        const childStart = treeStart + tree.positions[index];
        const childFrom = childStart - fragment.offset;
        const childTo = childFrom + child.length;
        if (childTo <= from || childFrom >= to) return;
        if (!chunkNodes.has(child)) {
          visit(child, childStart);
          return;
        }
        if (piecesOfLines.has(child)) return;
        // A side cut inside the old chunk may split one of its blocks.
        const a = Math.max(from, childFrom);
        const b = Math.min(to, childTo);
        found.push(
          new TreeFragment(
            a - start,
            b - start,
            child,
            start + fragment.offset - childStart,
            a === fragment.from ? fragment.openStart : a !== childFrom,
            b === fragment.to ? fragment.openEnd : b !== childTo,
          ),
        );
      });
    };
    visit(fragment.tree, 0);
  }
  return found;
}

/** The first characters of the line starting at `pos`: enough to tell whether a cut may precede it. */
function lineHead(input: Input, pos: number): string {
  const head = input.read(pos, Math.min(input.length, pos + 16));
  const lineBreak = head.indexOf('\n');
  return lineBreak === -1 ? head : head.slice(0, lineBreak);
}

/** Start of the last line of `text` that ends before its final line break. */
function lastLineStart(text: string): number {
  return text.lastIndexOf('\n', text.length - 2) + 1;
}

class ChunkedParse implements PartialParse {
  parsedPos = 0;
  stoppedAt: number | null = null;
  private readonly chunks: Tree[] = [];
  private readonly positions: number[] = [];
  private readonly reusable: Map<number, Tree>;
  private readonly fragments: readonly TreeFragment[];
  private current: { start: number; end: number; text: string; parse: PartialParse } | null = null;
  private readonly frontMatterEnd: number;

  constructor(
    private readonly parser: ChunkedMarkdownParser,
    private readonly input: Input,
    fragments: readonly TreeFragment[],
  ) {
    this.fragments = fragments;
    this.reusable = reusableChunks(fragments);
    this.frontMatterEnd = frontMatterEndOf(input);
  }

  advance(): Tree | null {
    if (this.current) {
      const { start, end, text } = this.current;
      const done = this.current.parse.advance();
      if (!done) return null;
      this.current = null;
      if (end < this.input.length && !this.endsBeforeCut(done, text, end)) {
        this.startChunk(start, end + 1);
        return null;
      }
      this.add(done, start, true);
      this.parsedPos = end;
      return null;
    }
    if (
      this.parsedPos >= this.input.length ||
      (this.stoppedAt !== null && this.parsedPos >= this.stoppedAt)
    ) {
      return this.finish();
    }
    const start = this.parsedPos;
    const reused = this.reusable.get(start);
    if (
      reused &&
      this.cutStillHolds(start + reused.length) &&
      (start !== 0 || frontMatterEnds.get(reused) === this.frontMatterEnd)
    ) {
      if (skippedNodes.has(reused)) noteSkipped(start, start + reused.length);
      this.add(reused, start, false);
      this.parsedPos = start + reused.length;
      return null;
    }
    if (this.skipToViewport(start)) return null;
    this.startChunk(start, start + 1);
    return null;
  }

  /**
   * Skips from `start` to the last cut before the editor's viewport when
   * that lies far enough ahead; true when it did.
   */
  private skipToViewport(start: number): boolean {
    const context = ParseContext.get();
    if (!context) return false;
    const limit = Math.min(
      context.viewport.from - parsedAboveViewportLength,
      this.stoppedAt ?? this.input.length,
    );
    if (limit - start < skipBeforeViewportLength) return false;
    const cut = this.lastCutBefore(start, limit);
    if (cut - start < skipBeforeViewportLength) return false;
    const placeholder = new Tree(NodeType.none, [], [], cut - start);
    skippedNodes.add(placeholder);
    if (start === 0) frontMatterEnds.set(placeholder, this.frontMatterEnd);
    noteSkipped(start, cut);
    this.chunks.push(placeholder);
    this.positions.push(start);
    this.parsedPos = cut;
    return true;
  }

  /** The last position at or before `limit` where a chunk may start, scanning from the cut `start`. */
  private lastCutBefore(start: number, limit: number): number {
    let cut = start;
    for (const pos of possibleCuts(this.input, start)) {
      if (pos > limit) break;
      cut = pos;
    }
    return cut;
  }

  stopAt(pos: number): void {
    this.stoppedAt = pos;
  }

  private startChunk(start: number, earliestEnd: number): void {
    const end = this.chunkEnd(start, earliestEnd);
    const text = this.input.read(start, end);
    const fragments = chunkFragments(this.fragments, start, end, this.frontMatterEnd);
    this.current = { start, end, text, parse: this.parser.inner.startParse(text, fragments) };
  }

  /** Whether a reused chunk ending at `end` may still end there: the line after it allows a cut. */
  private cutStillHolds(end: number): boolean {
    if (end >= this.input.length) return true;
    if (insideLine(this.input, end)) return midLineCutHolds(this.input, end);
    return stillCutBefore(lineHead(this.input, end));
  }

  /**
   * Whether every block of a chunk ends before the blank line in front of
   * the cut at `end`; for a cut inside a line, whether the chunk's last
   * block is the paragraph the line begins.
   */
  private endsBeforeCut(tree: Tree, text: string, end: number): boolean {
    const count = tree.children.length;
    if (count === 0) return true;
    if (insideLine(this.input, end)) {
      const last = tree.topNode.lastChild;
      return last !== null && last.name === 'Paragraph' && last.to >= text.trimEnd().length;
    }
    const lastEnd = tree.positions[count - 1] + tree.children[count - 1].length;
    return lastEnd <= lastLineStart(text);
  }

  /**
   * Where the chunk starting at `start` ends: at the first possible cut
   * from `earliestEnd` on that starts a reusable chunk or lies past the
   * target length; the end of the input when there is none.
   */
  private chunkEnd(start: number, earliestEnd: number): number {
    for (const pos of possibleCuts(this.input, start)) {
      if (pos < earliestEnd) continue;
      if (this.reusable.has(pos) || pos - start >= chunkTargetLength) return pos;
    }
    return this.input.length;
  }

  private add(tree: Tree, start: number, fresh: boolean): void {
    // A fresh chunk's own top node becomes anonymous, so the chunk's blocks
    // read as children of the document, as in a whole-document parse.
    const chunk = fresh
      ? new Tree(NodeType.none, tree.children, tree.positions, tree.length)
      : tree;
    if (fresh) chunkNodes.add(chunk);
    if (fresh && (insideLine(this.input, start) || insideLine(this.input, start + tree.length)))
      piecesOfLines.add(chunk);
    if (fresh && start === 0) frontMatterEnds.set(chunk, this.frontMatterEnd);
    this.chunks.push(chunk);
    this.positions.push(start);
  }

  private finish(): Tree {
    let children = this.chunks;
    let positions = this.positions;
    if (children.length > groupSize) {
      const grouped: Tree[] = [];
      const groupedPositions: number[] = [];
      for (let i = 0; i < children.length; i += groupSize) {
        const members = children.slice(i, i + groupSize);
        const base = positions[i];
        const last = i + members.length - 1;
        grouped.push(
          new Tree(
            NodeType.none,
            members,
            positions.slice(i, i + groupSize).map((p) => p - base),
            positions[last] + children[last].length - base,
          ),
        );
        groupedPositions.push(base);
      }
      children = grouped;
      positions = groupedPositions;
    }
    const tree = new Tree(this.parser.documentType, children, positions, this.parsedPos);
    chunkedTrees.add(tree);
    return tree;
  }
}

/**
 * Tells the running editor parse that `from`–`to` was skipped, unless it
 * already knows (a reused placeholder is carried over by the editor).
 */
function noteSkipped(from: number, to: number): void {
  const context = ParseContext.get();
  if (!context) return;
  const known = (context as unknown as { skipped?: { from: number; to: number }[] }).skipped;
  if (known?.some((range) => range.from <= from && range.to >= to)) return;
  context.skipUntilInView(from, to);
}

/**
 * The fragments without the text of the front matter: an edit further down
 * (its closing line typed) can turn the first lines into front matter, which
 * the Markdown parser would not see if it reused their old nodes.
 */
function afterFrontMatter(
  fragments: readonly TreeFragment[],
  input: Input,
): readonly TreeFragment[] {
  const end = frontMatterEndOf(input);
  if (end === 0) return fragments;
  return fragments.flatMap((fragment) => {
    if (fragment.from >= end) return [fragment];
    if (fragment.to <= end) return [];
    return [
      new TreeFragment(end, fragment.to, fragment.tree, fragment.offset, true, fragment.openEnd),
    ];
  });
}

/**
 * Wraps a Markdown parser: small documents (and nested or partial-range
 * parses) go to it directly; large ones are parsed in chunks.
 */
export class ChunkedMarkdownParser extends Parser {
  constructor(
    readonly inner: Parser,
    readonly documentType: NodeType,
  ) {
    super();
  }

  createParse(
    input: Input,
    fragments: readonly TreeFragment[],
    ranges: readonly { from: number; to: number }[],
  ): PartialParse {
    const whole = ranges.length === 1 && ranges[0].from === 0 && ranges[0].to === input.length;
    if (!whole || input.length < chunkedParseMinLength) {
      // The Markdown parser can only reuse its own trees.
      const own = fragments.filter((fragment) => !chunkedTrees.has(fragment.tree));
      return this.inner.startParse(input, whole ? afterFrontMatter(own, input) : own, ranges);
    }
    return new ChunkedParse(this, input, fragments);
  }
}
