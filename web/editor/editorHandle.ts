// What the rest of the page drives an editor through: search matches,
// jumps, actions, its text and what is known about it (headings, counts,
// versions, changes since a version), the selection for the AI and the
// view state the tab keeps. Made once per editor component; it asks for
// the current view each time, so it answers nothing before the view exists
// and after it is gone.
import { headingsFromSites, type Heading } from '../base/markdown';
import { sameString } from '../base';
import type { TextCounts } from '../base';
import type { Text } from '@codemirror/state';
import { isolateHistory } from '@codemirror/commands';
import { pageSelectionTextIn } from './actions';
import {
  aiResultSpec,
  captureAiSelectionIn,
  type AiSelection,
  docCounts,
  docText,
  editorHeadingSites,
  keepHeadingReading,
  type SitesFromLine,
  sameTextRange,
  textDifference,
  type DocumentViewState,
  type SearchMatch,
} from './core';
import type { EditorCore } from './editorCore';

/** A version of an editor's text, kept to ask later what changed since (`EditorHandle.changeSince`). */
export interface TextVersion {
  readonly doc: Text;
}

/** Units [from, to) of an earlier text replaced by `insert`. */
export interface TextChange {
  from: number;
  to: number;
  insert: string;
}

export interface EditorHandle {
  /** Shows (or with null clears) one document-search match. */
  previewSearchMatch(match: SearchMatch | null): void;
  /** Jumps to the start of a 1-based line with a short highlight. */
  scrollToLine(line: number): void;
  runAction(name: string): void;
  insertTable(rows: number, cols: number): void;
  refreshPreview(): void;
  /** Replaces the whole text unless it is already equal. */
  resetContent(text: string): void;
  getSelectedText(): string;
  captureAiSelection(text?: string): AiSelection | null;
  /** Whether the answer was applied (false when the selected text changed meanwhile). */
  applyAiResult(selection: AiSelection, text: string, append: boolean): boolean;
  /**
   * Selection and scroll position as the tab should keep them: a restore
   * still pending, the last capture once the editor is gone, and while the
   * editor is hidden the last scroll position with the current selection.
   */
  getViewState(): DocumentViewState | undefined;
  /**
   * The outline's headings when `text` is the editor's current text (read
   * from its syntax tree where parsed); null for another text or before the
   * editor is built.
   */
  headings(text: string): Heading[] | null;
  /**
   * Keeps a finished reading of `text`'s headings when `text` is the
   * editor's current text, so that a later `headings` reads none of the
   * text that reading covered and an edit left alone (the rest of a large
   * document, which the syntax tree does not reach yet); does nothing
   * otherwise.
   */
  keepHeadingReading(text: string, reading: SitesFromLine): void;
  /**
   * The word and line-feed counts when `text` is the editor's current text
   * (kept per unchanged piece, so cheap after an edit); null for another
   * text or before the editor is built.
   */
  textCounts(text: string): TextCounts | null;
  /** The version of the editor's text when `text` is its current text; null otherwise. */
  textVersion(text: string): TextVersion | null;
  /**
   * Ends the undo step being typed: the next edit starts a step of its own,
   * however soon it follows. A save calls it, so that undo comes back to the
   * text it wrote.
   */
  closeUndoStep(): void;
  /**
   * How `text`, the editor's current text, differs from the text of
   * `version` (of this editor or an earlier one): the narrowest change, the
   * bounds never splitting a surrogate pair, empty when they are equal;
   * found without joining either text, so cheap on a large document.
   * Undefined when `text` is not the editor's current text.
   */
  changeSince(version: TextVersion, text: string): TextChange | undefined;
  /**
   * Whether `text`, the editor's current text, equals the text of `version`
   * (of this editor or an earlier one), exactly; found from the text trees,
   * which share every unchanged part, so neither text is read whole.
   * Undefined when `text` is not the editor's current text.
   */
  sameTextAs(version: TextVersion, text: string): boolean | undefined;
  /**
   * Whether the editor holds an edit it has not reported yet (a large
   * document's edit is reported once its frame is drawn): its text is then
   * ahead of the one its tab holds.
   */
  hasUnreportedEdit(): boolean;
}

/** Where the handle finds what it acts on, read at each call. */
export interface EditorHandleSources {
  /** The editor, or null before its view exists and once it is gone. */
  core(): EditorCore | null;
  host(): HTMLElement | null;
  /** The text the owner holds: the last one it handed in or the editor reported. */
  knownText: { current: string };
  viewState(): DocumentViewState | undefined;
}

/** The handle of the editor `sources` finds. */
export function editorHandle(sources: EditorHandleSources): EditorHandle {
  const knownText = sources.knownText;
  /**
   * The editor's state when its text is `text` (the same string it reported,
   * answered without reading it); null before the view exists or once the
   * editor is ahead of or behind `text`.
   */
  const stateHolding = (text: string) => {
    const state = sources.core()?.view.state;
    return state && sameString(docText(state.doc), text) ? state : null;
  };
  return {
    previewSearchMatch: (match) => sources.core()?.previewSearchMatch(match),
    scrollToLine: (line) => sources.core()?.scrollToLine(line),
    runAction: (name) => {
      sources.core()?.runAction(name);
    },
    insertTable: (rows, cols) => sources.core()?.insertTable(rows, cols),
    refreshPreview: () => sources.core()?.refreshPreview(),
    keepHeadingReading: (text, reading) => {
      const state = stateHolding(text);
      if (state) keepHeadingReading(state, reading);
    },
    headings: (text) => {
      const state = stateHolding(text);
      return state ? headingsFromSites(editorHeadingSites(state)) : null;
    },
    textCounts: (text) => {
      const state = stateHolding(text);
      return state ? docCounts(state.doc) : null;
    },
    textVersion: (text) => {
      const state = stateHolding(text);
      return state ? { doc: state.doc } : null;
    },
    closeUndoStep: () => {
      // An empty transaction that only closes the history's open group.
      sources.core()?.view.dispatch({ annotations: isolateHistory.of('after') });
    },
    changeSince: (version, text) => {
      const doc = stateHolding(text)?.doc;
      if (!doc) return undefined;
      const { from, to, insertTo } = textDifference(version.doc, doc);
      return { from, to, insert: doc.sliceString(from, insertTo) };
    },
    sameTextAs: (version, text) => {
      const doc = stateHolding(text)?.doc;
      if (!doc) return undefined;
      return version.doc.length === doc.length && sameTextRange(version.doc, 0, doc, 0, doc.length);
    },
    hasUnreportedEdit: () => sources.core()?.changePending ?? false,
    resetContent: (text) => {
      const core = sources.core();
      if (!core) return;
      if (core.changePending) {
        // The caller holds the last reported text; an edit not yet
        // reported is newer than it and must not be thrown away.
        const lastReported = knownText.current;
        core.flushChanges();
        if (sameString(text, lastReported)) return;
      }
      knownText.current = text;
      core.replaceDocument(text);
    },
    getSelectedText: () => {
      const core = sources.core();
      const host = sources.host();
      if (!core || !host) return '';
      const shown = pageSelectionTextIn(host);
      if (shown !== '') return shown;
      const main = core.view.state.selection.main;
      return core.view.state.sliceDoc(main.from, main.to);
    },
    captureAiSelection: (text) => {
      const core = sources.core();
      const host = sources.host();
      if (!core || !host) return null;
      return captureAiSelectionIn(core.view.state, text, () => pageSelectionTextIn(host));
    },
    applyAiResult: (selection, text, append) => {
      const core = sources.core();
      if (!core || core.readOnly) return false;
      const change = aiResultSpec(core.view.state, selection, text, append);
      if (!change) return false;
      core.view.dispatch(change);
      // The caret waits after the new text, so typing (or undo) goes on there.
      core.view.focus();
      return true;
    },
    getViewState: () => sources.viewState(),
  };
}
