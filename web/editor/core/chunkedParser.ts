// Markdown parsing for large documents in independent chunks.
//
// The Markdown parser re-parses incrementally, but every edit still rebuilds
// the document's top node over all of its blocks, which costs tens of
// milliseconds per keystroke in a document of several megabytes. This
// parser cuts the text at places where Markdown's block structure is known
// to start afresh and parses each chunk on its own; after an edit only the
// changed chunk is parsed again and every other chunk's tree is reused whole.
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
// In an editor the parse need not cover text far above what is on screen:
// when the next unparsed text starts well before the viewport, the parse
// scans (without parsing) to the last cut before the viewport, leaves an
// empty placeholder for the text in between and tells the editor's parse
// context, which parses that text when it scrolls into view. Opening a large
// document in the middle, or typing there before the background parse has
// come by, then costs a scan instead of a parse of everything above.
import { ParseContext } from '@codemirror/language';
import { NodeType, Parser, Tree, TreeFragment, type Input, type PartialParse } from '@lezer/common';
import { BlockScanner, frontMatterEndIn } from '../../base/markdown';

/** Documents shorter than this are parsed whole by the Markdown parser. */
export const chunkedParseMinLength = 64 * 1024;
/** A chunk ends at the first possible cut after this many characters. */
export const chunkTargetLength = 4096;
/** Chunks are grouped under anonymous nodes of at most this many children. */
const groupSize = 32;
/** Unparsed text at least this far above the viewport is skipped until it comes into view. */
export const skipBeforeViewportLength = 64 * 1024;

/** Trees this parser produced (top nodes), chunk nodes and grouping nodes inside them. */
const chunkedTrees = new WeakSet<Tree>();
const chunkNodes = new WeakSet<Tree>();
/** Placeholders for skipped text; reused like chunks while their text is unchanged. */
const skippedNodes = new WeakSet<Tree>();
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

  /** The line starting at `pos` (without its break) and the start of the next line, or null at the end. */
  lineAt(pos: number): { line: string; next: number } | null {
    if (pos >= this.input.length) return null;
    for (;;) {
      const offset = pos - this.textStart;
      const lineBreak = this.text.indexOf('\n', offset);
      if (lineBreak !== -1)
        return { line: this.text.slice(offset, lineBreak), next: this.textStart + lineBreak + 1 };
      const end = this.textStart + this.text.length;
      if (end >= this.input.length)
        return { line: this.text.slice(offset), next: this.input.length };
      const more = this.input.read(end, Math.min(this.input.length, end + 16384));
      this.text = this.text.slice(offset) + more;
      this.textStart = pos;
    }
  }
}

/**
 * The positions after `start` (itself a cut) where a chunk may start, in
 * order: starts of lines that follow a blank line and begin a top-level
 * block, other than list items and "---" lines.
 */
function* possibleCuts(input: Input, start: number): Generator<number> {
  // Front matter is one block: the scan starts after it.
  const first = start === 0 ? frontMatterEndOf(input) : start;
  const reader = new LineReader(input, first);
  const scanner = new BlockScanner();
  let previousBlank = false;
  for (let pos = first; ;) {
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
  private current: { start: number; end: number; text: string; parse: PartialParse } | null = null;
  private readonly frontMatterEnd: number;

  constructor(
    private readonly parser: ChunkedMarkdownParser,
    private readonly input: Input,
    fragments: readonly TreeFragment[],
  ) {
    this.reusable = reusableChunks(fragments);
    this.frontMatterEnd = frontMatterEndOf(input);
  }

  advance(): Tree | null {
    if (this.current) {
      const { start, end, text } = this.current;
      const done = this.current.parse.advance();
      if (!done) return null;
      this.current = null;
      if (end < this.input.length && !this.endsBeforeCut(done, text)) {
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
    const limit = Math.min(context.viewport.from, this.stoppedAt ?? this.input.length);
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
    this.current = { start, end, text, parse: this.parser.inner.startParse(text) };
  }

  /** Whether a reused chunk ending at `end` may still end there: the line after it allows a cut. */
  private cutStillHolds(end: number): boolean {
    return end >= this.input.length || stillCutBefore(lineHead(this.input, end));
  }

  /** Whether every block of a chunk ends before the blank line in front of the cut. */
  private endsBeforeCut(tree: Tree, text: string): boolean {
    const count = tree.children.length;
    if (count === 0) return true;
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
