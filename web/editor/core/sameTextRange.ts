// Whether two ranges of two document versions hold the same text, without
// building either range. CodeMirror's `Text` is a tree whose unchanged
// subtrees are shared between versions, so the comparison walks both trees
// from the ranges' ends and steps over a shared subtree in one move; only
// the nodes on the path to an edit are looked into, and only leaves that
// differ as objects are compared as strings. A keystroke far from the range
// then costs a walk down a few levels instead of a pass over megabytes
// (the walk itself is textTreeWalk.ts).
import type { Text } from '@codemirror/state';
import { commonLength, sameTail, TextCursor } from './textTreeWalk';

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
  const left = TextCursor.fromEnd(a, aFrom + length);
  const right = TextCursor.fromEnd(b, bFrom + length);
  return commonLength(left, right, length, sameTail) === length;
}
