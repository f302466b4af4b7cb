// Handing a piece of the document to the AI assistant and applying its
// answer back: what text the request is about, and an edit that lands only
// if that text is still where it was.
import { EditorSelection, type EditorState, type TransactionSpec } from '@codemirror/state';
import { isolateHistory } from '@codemirror/commands';
import { docText } from './docText';

export interface AiSelection {
  /** The text to process. */
  text: string;
  from: number;
  to: number;
  /** True when the text is the whole document. */
  wholeDocument: boolean;
}

/**
 * The occurrence of `text` whose start lies nearest to `head` (the earlier
 * one on a tie), or null when there is none. Each search continues at the
 * previous hit plus max(1, text length).
 */
export function nearestOccurrence(
  doc: string,
  text: string,
  head: number,
): { from: number; to: number } | null {
  const step = Math.max(1, text.length);
  let best = -1;
  for (let at = doc.indexOf(text); at !== -1; at = doc.indexOf(text, at + step)) {
    if (best === -1 || Math.abs(at - head) < Math.abs(best - head)) best = at;
    if (at > head) break; // later hits only lie farther away
  }
  return best === -1 ? null : { from: best, to: best + text.length };
}

/**
 * What the AI request is about: a non-empty editor selection; else the given
 * text (or the page's selection in the editor, read by `pageSelectionText`
 * only when no text is given) found nearest to the caret, null when it does
 * not occur; else, with no text at all, the whole document.
 */
export function captureAiSelectionIn(
  state: EditorState,
  givenText: string | undefined,
  pageSelectionText: () => string,
): AiSelection | null {
  const main = state.selection.main;
  if (!main.empty) {
    return {
      text: state.sliceDoc(main.from, main.to),
      from: main.from,
      to: main.to,
      wholeDocument: false,
    };
  }
  const doc = docText(state.doc);
  const wanted = givenText ?? pageSelectionText();
  if (wanted === '') return { text: doc, from: 0, to: doc.length, wholeDocument: true };
  const hit = nearestOccurrence(doc, wanted, main.head);
  return hit ? { text: wanted, from: hit.from, to: hit.to, wholeDocument: false } : null;
}

// An applied answer is one undo step of its own, never joined with typing
// just before it (adjacent input within the history's grouping delay).
const ownHistoryEvent = isolateHistory.of('full');

/**
 * The edit that applies an AI answer, or null when it must not: the state
 * is read-only or no longer holds the selection's text exactly at its range.
 * Appending inserts behind the range after "\n\n" (just "\n" at the very
 * start or after a line break); replacing swaps the range. The caret ends
 * after the new text.
 */
export function aiResultSpec(
  state: EditorState,
  selection: AiSelection,
  text: string,
  append: boolean,
): TransactionSpec | null {
  if (state.readOnly) return null;
  const { from, to } = selection;
  if (from < 0 || to < from || to > state.doc.length) return null;
  if (state.sliceDoc(from, to) !== selection.text) return null;
  if (append) {
    const separator = to > 0 && state.sliceDoc(to - 1, to) !== '\n' ? '\n\n' : '\n';
    const insert = separator + text;
    return {
      changes: { from: to, insert },
      selection: EditorSelection.cursor(to + insert.length),
      scrollIntoView: true,
      userEvent: 'input',
      annotations: ownHistoryEvent,
    };
  }
  return {
    changes: { from, to, insert: text },
    selection: EditorSelection.cursor(from + text.length),
    scrollIntoView: true,
    userEvent: 'input',
    annotations: ownHistoryEvent,
  };
}
