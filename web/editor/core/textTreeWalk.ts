// Walking two versions of a document's text side by side without building
// either. CodeMirror's `Text` is a tree whose unchanged subtrees are shared
// between versions, so a walk over both steps over a shared subtree in one
// move; only the nodes on the path to an edit are opened, and only leaves
// that differ as objects are compared as strings. A `TextCursor` takes the
// text from the start or from a position back, and `commonLength` counts
// how far two of them hold the same text.
import type { Text } from '@codemirror/state';

/** A piece still to compare: a tree node, or text taken out of a leaf. */
type Piece = Text | string;

const pieceLength = (piece: Piece): number => piece.length;

/**
 * The text of a document as pieces on a stack, walked from its start or
 * from a position towards its start: the last piece on the stack is the one
 * at the current edge (the current start walking forward, the current end
 * walking back).
 */
export class TextCursor {
  private readonly stack: Piece[];

  private constructor(
    doc: Text,
    private readonly reverse: boolean,
  ) {
    this.stack = [doc];
  }

  /** A cursor at the start of `doc`, walking forward. */
  static fromStart(doc: Text): TextCursor {
    return new TextCursor(doc, false);
  }

  /** A cursor at `to` in `doc`, walking back: everything after `to` is dropped. */
  static fromEnd(doc: Text, to: number): TextCursor {
    const cursor = new TextCursor(doc, true);
    let after = doc.length - to;
    while (after > 0) {
      const top = cursor.top;
      const length = pieceLength(top);
      if (length <= after) {
        cursor.stack.pop();
        after -= length;
      } else if (typeof top === 'string') {
        cursor.stack[cursor.stack.length - 1] = top.slice(0, length - after);
        after = 0;
      } else {
        cursor.open();
      }
    }
    return cursor;
  }

  get top(): Piece {
    return this.stack[this.stack.length - 1];
  }

  /** Drops `count` units from the top piece at the walk's edge (all of it, or part of a string). */
  take(count: number): void {
    const top = this.top;
    if (count >= pieceLength(top)) this.stack.pop();
    else
      this.stack[this.stack.length - 1] = this.reverse
        ? (top as string).slice(0, top.length - count)
        : (top as string).slice(count);
  }

  /**
   * Replaces the top node by what it holds: a branch by its children with
   * the line breaks between them (the one at the walk's edge on top), a leaf
   * by its text.
   */
  open(): void {
    const node = this.stack.pop() as Text;
    const children = node.children;
    if (children === null) {
      this.stack.push(node.sliceString(0));
      return;
    }
    const count = children.length;
    for (let step = 0; step < count; step++) {
      const index = this.reverse ? step : count - 1 - step;
      if (step > 0) this.stack.push('\n');
      this.stack.push(children[index]);
    }
  }
}

/**
 * How many units two cursors (both forward or both reverse) hold alike from
 * where they stand, walked up to `limit` units; `sameUnits(x, y, count)`
 * gives how many of `count` units two leaf strings share on the walk's side
 * (`sameHead` forward, `sameTail` reverse).
 */
export function commonLength(
  left: TextCursor,
  right: TextCursor,
  limit: number,
  sameUnits: (x: string, y: string, count: number) => number,
): number {
  let count = 0;
  while (count < limit) {
    const x = left.top;
    const y = right.top;
    const xLength = pieceLength(x);
    const yLength = pieceLength(y);
    if (xLength === 0) {
      left.take(0);
    } else if (yLength === 0) {
      right.take(0);
    } else if (x === y && typeof x !== 'string') {
      // One shared node: its text is the same in both versions.
      left.take(xLength);
      right.take(yLength);
      count += xLength;
    } else if (typeof x !== 'string' && typeof y !== 'string') {
      // Open the larger node (both when equal), so that shared children meet.
      if (xLength >= yLength) left.open();
      if (yLength >= xLength) right.open();
    } else if (typeof x !== 'string') {
      left.open();
    } else if (typeof y !== 'string') {
      right.open();
    } else {
      const step = Math.min(xLength, yLength, limit - count);
      const same = sameUnits(x, y, step);
      count += same;
      if (same < step) break;
      left.take(step);
      right.take(step);
    }
  }
  return Math.min(count, limit);
}

/** Units `x` and `y` share at their start, of the first `count`. */
export function sameHead(x: string, y: string, count: number): number {
  if (x.slice(0, count) === y.slice(0, count)) return count;
  let at = 0;
  while (at < count && x.charCodeAt(at) === y.charCodeAt(at)) at += 1;
  return at;
}

/** Units `x` and `y` share at their end, of the last `count`. */
export function sameTail(x: string, y: string, count: number): number {
  if (x.slice(x.length - count) === y.slice(y.length - count)) return count;
  let at = 0;
  while (at < count && x.charCodeAt(x.length - 1 - at) === y.charCodeAt(y.length - 1 - at)) {
    at += 1;
  }
  return at;
}
