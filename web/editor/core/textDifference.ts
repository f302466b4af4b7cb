// Where two versions of a document differ, found without building either
// text: the length of their common start and of their common end. Like
// `sameTextRange`, it walks both `Text` trees and steps over a subtree the
// two versions share in one move, so a version a few keystrokes from the
// other costs a walk down to the edits instead of a pass over megabytes.
// Only leaves that differ as objects are compared as strings.
import type { Text } from '@codemirror/state';
import { commonLength, sameHead, sameTail, TextCursor } from './textTreeWalk';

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
      : commonLength(TextCursor.fromStart(before), TextCursor.fromStart(after), shorter, sameHead);
  if (from === before.length && from === after.length) return { from, to: from, insertTo: from };
  if (from > 0 && isHighSurrogate(unitAt(before, from - 1))) from -= 1;
  let end = commonLength(
    TextCursor.fromEnd(before, before.length),
    TextCursor.fromEnd(after, after.length),
    shorter - from,
    sameTail,
  );
  if (end > 0 && isLowSurrogate(unitAt(before, before.length - end))) end -= 1;
  return { from, to: before.length - end, insertTo: after.length - end };
}
