// Which outline heading is marked active for the shown part of a document.
import type { Heading } from '../base/markdown';

/**
 * The index of the heading to mark: none without headings; otherwise the
 * reference line is the cursor line when it lies within the visible range,
 * else the first visible line, and the mark goes to the last heading at or
 * above it (the first heading when none is).
 */
export function activeHeadingIndex(
  headings: readonly Pick<Heading, 'line'>[],
  cursorLine: number,
  firstVisible: number,
  lastVisible: number,
): number | null {
  if (headings.length === 0) return null;
  const reference =
    cursorLine >= firstVisible && cursorLine <= lastVisible ? cursorLine : firstVisible;
  let index = 0;
  for (let i = 0; i < headings.length; i += 1) {
    if (headings[i].line <= reference) index = i;
    else break;
  }
  return index;
}
