// The one document-search match an editor shows while the find dialog steps
// through results: its line is marked, a non-empty match is highlighted, and
// any edit of the document clears it.
import { StateEffect, StateField, type EditorState, type Extension } from '@codemirror/state';
import { Decoration, EditorView } from '@codemirror/view';

export interface SearchMatch {
  from: number;
  to: number;
}

/** Sets the match (already clamped to the document) or clears it with null. */
export const setSearchMatch = StateEffect.define<SearchMatch | null>();

export const searchMatchField = StateField.define<SearchMatch | null>({
  create: () => null,
  update(match, tr) {
    let next = tr.docChanged ? null : match;
    for (const effect of tr.effects) if (effect.is(setSearchMatch)) next = effect.value;
    return next;
  },
});

const searchLine = Decoration.line({ class: 'cm-document-search-line' });
const searchMark = Decoration.mark({ class: 'cm-document-search-match' });

const searchMatchDecorations = EditorView.decorations.compute([searchMatchField], (state) => {
  const match = state.field(searchMatchField);
  if (!match) return Decoration.none;
  const ranges = [searchLine.range(state.doc.lineAt(match.from).from)];
  if (match.to > match.from) ranges.push(searchMark.range(match.from, match.to));
  return Decoration.set(ranges, true);
});

/** The match field with its decorations. */
export function searchMatchExtension(): Extension {
  return [searchMatchField, searchMatchDecorations];
}

/** The current match, or null. */
export function currentSearchMatch(state: EditorState): SearchMatch | null {
  return state.field(searchMatchField, false) ?? null;
}

/** Both ends clamped into [0, length]; a reversed pair is put in order. */
export function clampSearchMatch(match: SearchMatch, length: number): SearchMatch {
  const clamp = (n: number) => Math.min(length, Math.max(0, Math.floor(n) || 0));
  const from = clamp(match.from);
  const to = clamp(match.to);
  return from <= to ? { from, to } : { from: to, to: from };
}
