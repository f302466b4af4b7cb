// The word and line-feed counts of an editor document, kept per piece of
// its text tree. CodeMirror's `Text` is a tree whose unchanged subtrees are
// shared between versions, so after an edit only the pieces on the path to
// the change are counted again; a keystroke in a multi-megabyte document
// costs a few small counts instead of a pass over all of it. A document
// just opened is counted piece by piece at idle times (`countDocAtIdle`).
import type { Text } from '@codemirror/state';
import { scheduleIdle } from '../../base';
import { countText, emptyCounts, joinCounts, lineFeedCounts, type TextCounts } from '../../base';

// Keyed by the tree's nodes: a version's nodes go with the version.
const countsByNode = new WeakMap<Text, TextCounts>();

/**
 * The counts of `doc` as its text joined with "\n" reads. Children of a
 * branch are whole lines with an implied line break between them.
 */
export function docCounts(doc: Text): TextCounts {
  const known = countsByNode.get(doc);
  if (known) return known;
  const children = doc.children;
  let counts: TextCounts;
  if (children === null) {
    counts = countText(doc.sliceString(0));
  } else {
    counts = emptyCounts;
    children.forEach((child, index) => {
      if (index > 0) counts = joinCounts(counts, lineFeedCounts);
      counts = joinCounts(counts, docCounts(child));
    });
  }
  countsByNode.set(doc, counts);
  return counts;
}

/**
 * Counts the pieces of `doc` not counted yet, in document order, while
 * `timeLeft()` allows (it is asked before each piece, so at least one piece
 * is counted per call that has time). True once the counts of the whole
 * document are kept; `docCounts(doc)` then only reads them.
 */
export function countDocPieces(doc: Text, timeLeft: () => boolean): boolean {
  if (countsByNode.has(doc)) return true;
  const children = doc.children;
  if (children !== null) {
    for (const child of children) {
      if (!countDocPieces(child, timeLeft)) return false;
    }
  } else if (!timeLeft()) {
    return false;
  }
  docCounts(doc);
  return true;
}

/** Time given to one slice of counting at idle, in ms. */
const idleSliceMs = 8;

/**
 * Counts `doc` in short slices at idle times, so the first figures of a
 * large document opened need no long pass of their own. The returned
 * function stops it (the slices counted so far stay kept).
 */
export function countDocAtIdle(doc: Text): () => void {
  let cancel: (() => void) | null = null;
  const slice = () => {
    const end = performance.now() + idleSliceMs;
    cancel = countDocPieces(doc, () => performance.now() < end) ? null : scheduleIdle(slice);
  };
  cancel = scheduleIdle(slice);
  return () => cancel?.();
}
