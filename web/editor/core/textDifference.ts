// Where two versions of a document differ, found without building either
// text: the length of their common start and of their common end. Like
// `sameTextRange`, it walks both `Text` trees and steps over a subtree the
// two versions share in one move, so a version a few keystrokes from the
// other costs a walk down to the edits instead of a pass over megabytes.
// Only leaves that differ as objects are compared as strings.
import type { Text } from '@codemirror/state';
import { pieceLength, ReverseCursor, type Piece } from './sameTextRange';

/**
 * The text of a document from a position on, as pieces: the last piece on
 * the stack is the one that starts at the current start.
 */
class ForwardCursor {
  private readonly stack: Piece[];

  constructor(doc: Text) {
    this.stack = [doc];
  }

  get top(): Piece {
    return this.stack[this.stack.length - 1];
  }

  /** Drops `count` units from the start of the top piece (all of it, or a string's head). */
  take(count: number): void {
    const top = this.top;
    if (count >= pieceLength(top)) this.stack.pop();
    else this.stack[this.stack.length - 1] = (top as string).slice(count);
  }

  /** Replaces the top node by what it holds, first child on top. */
  open(): void {
    const node = this.stack.pop() as Text;
    const children = node.children;
    if (children === null) {
      this.stack.push(node.sliceString(0));
      return;
    }
    for (let index = children.length - 1; index >= 0; index--) {
      this.stack.push(children[index]);
      if (index > 0) this.stack.push('\n');
    }
  }
}

/** The common part of two cursors' next pieces, walked up to `limit` units. */
function commonLength(
  left: ForwardCursor | ReverseCursor,
  right: ForwardCursor | ReverseCursor,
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
function sameHead(x: string, y: string, count: number): number {
  if (x.slice(0, count) === y.slice(0, count)) return count;
  let at = 0;
  while (at < count && x.charCodeAt(at) === y.charCodeAt(at)) at += 1;
  return at;
}

/** Units `x` and `y` share at their end, of the last `count`. */
function sameTail(x: string, y: string, count: number): number {
  if (x.slice(x.length - count) === y.slice(y.length - count)) return count;
  let at = 0;
  while (at < count && x.charCodeAt(x.length - 1 - at) === y.charCodeAt(y.length - 1 - at)) {
    at += 1;
  }
  return at;
}

const isHighSurrogate = (code: number) => code >= 0xd800 && code <= 0xdbff;
const isLowSurrogate = (code: number) => code >= 0xdc00 && code <= 0xdfff;

/** The unit at `pos` of `doc`. */
const unitAt = (doc: Text, pos: number): number => doc.sliceString(pos, pos + 1).charCodeAt(0);

/**
 * How `after` differs from `before`: units [from, to) of `before` replaced
 * by units [from, insertTo) of `after`, as narrow as the common start and
 * end allow (the start is taken first), the bounds never splitting a
 * surrogate pair. Equal texts give an empty change (from = to = insertTo).
 */
export function textDifference(
  before: Text,
  after: Text,
): { from: number; to: number; insertTo: number } {
  const shorter = Math.min(before.length, after.length);
  let from =
    before === after
      ? shorter
      : commonLength(new ForwardCursor(before), new ForwardCursor(after), shorter, sameHead);
  if (from === before.length && from === after.length) return { from, to: from, insertTo: from };
  if (from > 0 && isHighSurrogate(unitAt(before, from - 1))) from -= 1;
  let end = commonLength(
    new ReverseCursor(before, before.length),
    new ReverseCursor(after, after.length),
    shorter - from,
    sameTail,
  );
  if (end > 0 && isLowSurrogate(unitAt(before, before.length - end))) end -= 1;
  return { from, to: before.length - end, insertTo: after.length - end };
}
