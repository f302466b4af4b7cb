// The word and line-feed counts of an editor document, kept per piece of
// its text tree. CodeMirror's `Text` is a tree whose unchanged subtrees are
// shared between versions, so after an edit only the pieces on the path to
// the change are counted again; a keystroke in a multi-megabyte document
// costs a few small counts instead of a pass over all of it.
import type { Text } from '@codemirror/state';
import {
  countText,
  emptyCounts,
  joinCounts,
  lineFeedCounts,
  type TextCounts,
} from '../../base/textCounts';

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
