// The reveal rule of preview mode: of the decorations that hide or replace
// Markdown syntax, those whose reveal range holds the caret are withdrawn so
// the raw source shows where the user is typing. Only decorations touching
// the caret's line are tested, so moving the caret costs a lookup, not a
// pass over the document.
import type { EditorState } from '@codemirror/state';
import type { Decoration, DecorationSet } from '@codemirror/view';

/**
 * Fields a rendering decoration may carry in its options: its reveal range. Absent,
 * the decoration's own range is used; `revealFrom` greater than `revealTo`
 * (1 and 0 by convention) means it never reveals (blocks edited through
 * their own source, list and quote markers, task boxes).
 */
export interface RevealBounds {
  revealFrom?: number;
  revealTo?: number;
}

/** The options of a decoration that never reveals. */
export const neverReveal: Readonly<RevealBounds> = Object.freeze({ revealFrom: 1, revealTo: 0 });

function revealsAt(from: number, to: number, decoration: Decoration, caret: number): boolean {
  const options = decoration.spec as RevealBounds;
  const revealFrom = options.revealFrom ?? from;
  const revealTo = options.revealTo ?? to;
  if (revealFrom > revealTo) return false;
  return caret >= revealFrom && caret <= revealTo;
}

/**
 * The decorations to show for the state's main caret: every decoration
 * touching the caret's line (bounds inclusive) whose reveal range holds the
 * caret (bounds inclusive) is left out. Nothing is left out while
 * `suspended` (read-only, or a document-search match is shown).
 */
export function visibleDecorations(
  all: DecorationSet,
  state: EditorState,
  suspended: boolean,
): DecorationSet {
  if (suspended || all.size === 0) return all;
  const caret = state.selection.main.head;
  const line = state.doc.lineAt(caret);
  return all.update({
    filterFrom: line.from,
    filterTo: line.to,
    filter: (from, to, decoration) => !revealsAt(from, to, decoration, caret),
  });
}
