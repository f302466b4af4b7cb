// Where two versions of a document differ, found without building or
// walking either text. CodeMirror's `Text` is a tree whose unchanged
// subtrees are shared between versions, so the common start and end are
// found by walking both trees from one side and stepping over a shared
// subtree (the same object) in one move; only nodes on the path to an edit
// are opened, and only leaves that differ as objects are compared as
// strings. Typing in a multi-megabyte document then costs a walk down a few
// levels, however far apart the versions are in time.
import type { Text } from '@codemirror/state';

/** A piece still to compare: a tree node, or text taken out of a leaf. */
type Piece = Text | string;

/** The pieces of a document from one of its ends: the top of the stack is the next one. */
class PieceCursor {
  private readonly stack: Piece[];

  constructor(
    doc: Text,
    private readonly forward: boolean,
  ) {
    this.stack = [doc];
  }

  get done(): boolean {
    return this.stack.length === 0;
  }

  get top(): Piece {
    return this.stack[this.stack.length - 1];
  }

  /** Steps over the whole top piece. */
  skip(): void {
    this.stack.pop();
  }

  /** Steps over `count` units of the top piece, a string at least that long. */
  take(count: number): void {
    const top = this.top as string;
    if (count >= top.length) this.stack.pop();
    else
      this.stack[this.stack.length - 1] = this.forward
        ? top.slice(count)
        : top.slice(0, top.length - count);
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
    const parts: Piece[] = [];
    children.forEach((child, index) => {
      if (index > 0) parts.push('\n');
      parts.push(child);
    });
    if (this.forward) parts.reverse();
    for (const part of parts) this.stack.push(part);
  }
}

/** Units `a` and `b` share at their start (`forward`) or end, at most `limit`. */
function sharedUnits(a: Text, b: Text, forward: boolean, limit: number): number {
  const left = new PieceCursor(a, forward);
  const right = new PieceCursor(b, forward);
  let shared = 0;
  while (!left.done && !right.done && shared < limit) {
    const x = left.top;
    const y = right.top;
    if (x === y) {
      shared += x.length;
      left.skip();
      right.skip();
      continue;
    }
    const xOpen = typeof x !== 'string';
    const yOpen = typeof y !== 'string';
    if (xOpen || yOpen) {
      if (xOpen) left.open();
      if (yOpen) right.open();
      continue;
    }
    const xs = x as string;
    const ys = y as string;
    const length = Math.min(xs.length, ys.length);
    let same = 0;
    if (forward) {
      while (same < length && xs.charCodeAt(same) === ys.charCodeAt(same)) same += 1;
    } else {
      while (
        same < length &&
        xs.charCodeAt(xs.length - 1 - same) === ys.charCodeAt(ys.length - 1 - same)
      )
        same += 1;
    }
    shared += same;
    if (same < length) break;
    left.take(length);
    right.take(length);
  }
  return Math.min(shared, limit);
}

function isHighSurrogate(code: number): boolean {
  return code >= 0xd800 && code <= 0xdbff;
}

function isLowSurrogate(code: number): boolean {
  return code >= 0xdc00 && code <= 0xdfff;
}

/**
 * How `later` differs from `earlier` (texts joined with "\n"): units [from,
 * to) of `earlier` replaced by `insert`, the smallest such span, its bounds
 * never splitting a surrogate pair. Equal texts give an empty span.
 */
export function textVersionChange(
  earlier: Text,
  later: Text,
): { from: number; to: number; insert: string } {
  const limit = Math.min(earlier.length, later.length);
  let from = sharedUnits(earlier, later, true, limit);
  if (from > 0 && isHighSurrogate(earlier.sliceString(from - 1, from).charCodeAt(0))) from -= 1;
  let end = sharedUnits(earlier, later, false, limit - from);
  const endAt = earlier.length - end;
  if (end > 0 && isLowSurrogate(earlier.sliceString(endAt, endAt + 1).charCodeAt(0))) end -= 1;
  return {
    from,
    to: earlier.length - end,
    insert: later.sliceString(from, later.length - end),
  };
}
