// The one place where two versions of a long text differ, found by their
// common start and end: typing changes a large draft in one place, so a
// backup sends that place instead of the whole text.

/** Texts shorter than this are sent whole: the saving would not show. */
export const textChangeMinLength = 64 * 1024;

/** Compared natively this many units at a time before the last block is walked. */
const block = 16 * 1024;

function isHighSurrogate(code: number): boolean {
  return code >= 0xd800 && code <= 0xdbff;
}

function isLowSurrogate(code: number): boolean {
  return code >= 0xdc00 && code <= 0xdfff;
}

/** Units both texts share at their start. */
function commonStart(a: string, b: string, limit: number): number {
  let at = 0;
  while (at + block <= limit && a.slice(at, at + block) === b.slice(at, at + block)) at += block;
  while (at < limit && a.charCodeAt(at) === b.charCodeAt(at)) at += 1;
  return at;
}

/** Units both texts share at their end. */
function commonEnd(a: string, b: string, limit: number): number {
  let count = 0;
  while (
    count + block <= limit &&
    a.slice(a.length - count - block, a.length - count) ===
      b.slice(b.length - count - block, b.length - count)
  ) {
    count += block;
  }
  while (count < limit && a.charCodeAt(a.length - 1 - count) === b.charCodeAt(b.length - 1 - count))
    count += 1;
  return count;
}

/**
 * Whether a text of `nextLength` units that differs from one of
 * `previousLength` by `insertLength` inserted units is better sent as that
 * change than whole: both texts long, the change under half of the text.
 */
export function sendsAsChange(
  previousLength: number,
  nextLength: number,
  insertLength: number,
): boolean {
  return (
    nextLength >= textChangeMinLength &&
    previousLength >= textChangeMinLength &&
    insertLength * 2 <= nextLength
  );
}

/**
 * How `next` differs from `previous`: units [from, to) of `previous`
 * replaced by `insert`, the bounds never splitting a surrogate pair. Null
 * when sending the whole of `next` is as good: a short text, or a change
 * over half of it.
 */
export function textChange(
  previous: string,
  next: string,
): { from: number; to: number; insert: string } | null {
  if (next.length < textChangeMinLength || previous.length < textChangeMinLength) return null;
  let from = commonStart(previous, next, Math.min(previous.length, next.length));
  if (from > 0 && isHighSurrogate(previous.charCodeAt(from - 1))) from -= 1;
  let end = commonEnd(previous, next, Math.min(previous.length, next.length) - from);
  if (end > 0 && isLowSurrogate(previous.charCodeAt(previous.length - end))) end -= 1;
  const insert = next.slice(from, next.length - end);
  if (!sendsAsChange(previous.length, next.length, insert.length)) return null;
  return { from, to: previous.length - end, insert };
}
