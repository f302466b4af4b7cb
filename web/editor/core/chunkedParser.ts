// Markdown parsing for large documents in independent chunks.
//
// The Markdown parser re-parses incrementally, but every edit still rebuilds
// the document's top node over all of its blocks, which costs tens of
// milliseconds per keystroke in a document of several megabytes. This
// parser cuts the text at places where Markdown's block structure is known
// to start afresh and parses each chunk on its own; after an edit only the
// changed chunk is parsed again and every other chunk's tree is reused whole.
//
// A cut is made only before a line that starts in the first column, is not a
// list item and follows a blank line, outside fenced code and outside the
// HTML blocks that may contain blank lines (comments, <pre>, <script>,
// <style>, <textarea>, processing instructions, declarations, CDATA). Every
// open block and container has ended there, so each chunk yields exactly
// the nodes a whole-document parse yields. The scan errs on the side of not
// cutting, and each parsed chunk is checked as well: when a block of the
// chunk runs into the blank line before the cut (a fence or HTML block the
// scan took for closed), the cut is dropped and the chunk parsed longer.
// A chunk is reused only while the line after it still allows the cut.
//
// In an editor the parse need not cover text far above what is on screen:
// when the next unparsed text starts well before the viewport, the parse
// scans (without parsing) to the last cut before the viewport, leaves an
// empty placeholder for the text in between and tells the editor's parse
// context, which parses that text when it scrolls into view. Opening a large
// document in the middle, or typing there before the background parse has
// come by, then costs a scan instead of a parse of everything above.
import { ParseContext } from '@codemirror/language';
import {
  NodeType,
  Parser,
  Tree,
  type Input,
  type PartialParse,
  type TreeFragment,
} from '@lezer/common';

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

const blankLine = /^[ \t]*$/;
const listItemStart = /^(?:[-+*]|\d{1,9}[.)])(?:[ \t]|$)/;
const containerPrefix = /^(?:[ \t]*(?:>|[-+*]|\d{1,9}[.)])?[ \t]*)*/;
const fenceLine = /^(`{3,}|~{3,})/;
const htmlBlockStarts: [RegExp, RegExp][] = [
  [/^<(?:script|pre|style|textarea)(?:[\s>]|$)/i, /<\/(?:script|pre|style|textarea)>/i],
  [/^<!--/, /-->/],
  [/^<\?/, /\?>/],
  [/^<![A-Za-z]/, />/],
  [/^<!\[CDATA\[/, /\]\]>/],
];

/** Block-structure state of the scan: inside a fence or an HTML block, or at the top. */
interface ScanState {
  fence: { char: string; length: number } | null;
  htmlEnd: RegExp | null;
}

/** Advances the scan state over one line (line text without its line break). */
function scanLine(state: ScanState, line: string): void {
  const body = line.slice(containerPrefix.exec(line)![0].length);
  if (state.fence) {
    const close = fenceLine.exec(body);
    if (close && close[1][0] === state.fence.char && close[1].length >= state.fence.length) {
      if (body.slice(close[1].length).trim() === '') state.fence = null;
    }
    return;
  }
  if (state.htmlEnd) {
    if (state.htmlEnd.test(line)) state.htmlEnd = null;
    return;
  }
  const open = fenceLine.exec(body);
  if (open) {
    state.fence = { char: open[1][0], length: open[1].length };
    return;
  }
  for (const [start, end] of htmlBlockStarts) {
    if (start.test(body)) {
      // The end marker may stand on the opening line itself.
      if (!end.test(body.slice(1))) state.htmlEnd = end;
      return;
    }
  }
}

/** Whether a chunk may start at a line, given the previous line. */
function canCutBefore(line: string, previous: string): boolean {
  if (!blankLine.test(previous) || line === '' || blankLine.test(line)) return false;
  const first = line.charCodeAt(0);
  if (first === 32 || first === 9) return false;
  return !listItemStart.test(line);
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
 * order: line starts at the top level of the block structure that
 * `canCutBefore` allows.
 */
function* possibleCuts(input: Input, start: number): Generator<number> {
  const reader = new LineReader(input, start);
  const state: ScanState = { fence: null, htmlEnd: null };
  let previous: string | null = null;
  for (let pos = start; ;) {
    const read = reader.lineAt(pos);
    if (!read) return;
    if (previous !== null && !state.fence && !state.htmlEnd && canCutBefore(read.line, previous))
      yield pos;
    scanLine(state, read.line);
    previous = read.line;
    pos = read.next;
  }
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

  constructor(
    private readonly parser: ChunkedMarkdownParser,
    private readonly input: Input,
    fragments: readonly TreeFragment[],
  ) {
    this.reusable = reusableChunks(fragments);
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
    if (reused && this.cutStillHolds(start + reused.length)) {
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
    return end >= this.input.length || canCutBefore(lineHead(this.input, end), '');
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
      return this.inner.startParse(input, own, ranges);
    }
    return new ChunkedParse(this, input, fragments);
  }
}
