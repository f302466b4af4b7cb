// Binary search over items sorted by where they start (lines, runs of rows,
// files of matches), for lists too long to walk on every lookup.

/**
 * The last index `i` below `count` whose `startAt(i)` is at or before
 * `value`, the starts being sorted ascending. 0 when no start is (callers
 * check the bounds first); `count` must be at least 1.
 */
export function lastStartingAtOrBefore(
  count: number,
  startAt: (index: number) => number,
  value: number,
): number {
  let low = 0;
  let high = count - 1;
  while (low < high) {
    const middle = (low + high + 1) >> 1;
    if (startAt(middle) <= value) low = middle;
    else high = middle - 1;
  }
  return low;
}
