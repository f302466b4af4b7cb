// Whether two ranges of two document versions hold the same text, without
// building either range. CodeMirror's `Text` is a tree whose unchanged
// subtrees are shared between versions, so the comparison walks both trees
// from the ranges' ends and steps over a shared subtree in one move; only
// the nodes on the path to an edit are looked into, and only leaves that
// differ as objects are compared as strings. A keystroke far from the range
// then costs a walk down a few levels instead of a pass over megabytes.
import type { Text } from '@codemirror/state';

/** A piece still to compare: a tree node, or text taken out of a leaf. */
export type Piece = Text | string;

export const pieceLength = (piece: Piece): number => piece.length;

/**
 * The text of a document up to a position, as pieces taken from its end:
 * the last piece on the stack is the one that ends at the current end.
 */
export class ReverseCursor {
  private readonly stack: Piece[];

  /** Starts at `to` in `doc`: everything after it is dropped. */
  constructor(doc: Text, to: number) {
    this.stack = [doc];
    let after = doc.length - to;
    while (after > 0) {
      const top = this.top;
      const length = pieceLength(top);
      if (length <= after) {
        this.stack.pop();
        after -= length;
      } else if (typeof top === 'string') {
        this.stack[this.stack.length - 1] = top.slice(0, length - after);
        after = 0;
      } else {
        this.open();
      }
    }
  }

  get top(): Piece {
    return this.stack[this.stack.length - 1];
  }

  /** Drops `count` units from the end of the top piece (all of it, or a string's tail). */
  take(count: number): void {
    const top = this.top;
    if (count >= pieceLength(top)) this.stack.pop();
    else this.stack[this.stack.length - 1] = (top as string).slice(0, top.length - count);
  }

  /**
   * Replaces the top node by what it holds: a branch by its children with
   * the line breaks between them, a leaf by its text.
   */
  open(): void {
    const node = this.stack.pop() as Text;
    const children = node.children;
    if (children === null) {
      this.stack.push(node.sliceString(0));
      return;
    }
    children.forEach((child, index) => {
      if (index > 0) this.stack.push('\n');
      this.stack.push(child);
    });
  }
}

/**
 * True when `a`'s units [aFrom, aFrom + length) equal `b`'s [bFrom, bFrom +
 * length) (line breaks as "\n"). Ranges past a document's end are never
 * equal.
 */
export function sameTextRange(
  a: Text,
  aFrom: number,
  b: Text,
  bFrom: number,
  length: number,
): boolean {
  if (aFrom < 0 || bFrom < 0 || aFrom + length > a.length || bFrom + length > b.length) {
    return false;
  }
  if (a === b && aFrom === bFrom) return true;
  const left = new ReverseCursor(a, aFrom + length);
  const right = new ReverseCursor(b, bFrom + length);
  let remaining = length;
  while (remaining > 0) {
    const x = left.top;
    const y = right.top;
    const xLength = pieceLength(x);
    const yLength = pieceLength(y);
    if (xLength === 0) {
      left.take(0);
    } else if (yLength === 0) {
      right.take(0);
    } else if (x === y && typeof x !== 'string') {
      // One shared node: its text is the same, whatever the rest holds.
      if (xLength >= remaining) return true;
      left.take(xLength);
      right.take(yLength);
      remaining -= xLength;
    } else if (typeof x !== 'string' && typeof y !== 'string') {
      // Open the larger node (both when equal), so that shared children meet.
      if (xLength >= yLength) left.open();
      if (yLength >= xLength) right.open();
    } else if (typeof x !== 'string') {
      left.open();
    } else if (typeof y !== 'string') {
      right.open();
    } else {
      const count = Math.min(xLength, yLength, remaining);
      if (x.slice(xLength - count) !== y.slice(yLength - count)) return false;
      left.take(count);
      right.take(count);
      remaining -= count;
    }
  }
  return true;
}
