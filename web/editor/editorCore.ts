// One CodeMirror editor over one document: the extension set in its fixed
// order, the two modes, the read-only switch, search-match and jump
// highlights, typewriter scrolling and the change, cursor and viewport
// reports. Every setting lives in its own compartment, so changing it
// reconfigures one slot and never rebuilds the view (undo history, widgets
// and scroll position survive).
import {
  acceptCompletion,
  closeCompletion,
  moveCompletionSelection,
} from '@codemirror/autocomplete';
import {
  defaultKeymap,
  history,
  historyKeymap,
  indentWithTab,
  isolateHistory,
} from '@codemirror/commands';
import { markdownKeymap } from '@codemirror/lang-markdown';
import { highlightSelectionMatches } from '@codemirror/search';
import {
  Compartment,
  EditorSelection,
  EditorState,
  Prec,
  type Extension,
  type StateEffect,
  type Text,
} from '@codemirror/state';
import {
  drawSelection,
  dropCursor,
  EditorView,
  highlightActiveLine,
  keymap,
  lineNumbers,
  type ViewUpdate,
} from '@codemirror/view';
import { afterNextPaint } from '../base';
import { normalizeLineBreaks } from '../base';
import { getLocale, translate } from '../base/messages';
import { openDialogNames } from '../base/ui';
import type { EditorMode } from '../base/settings';
import { runEditorAction } from './actions';
import {
  contentEventExtensions,
  formattingKeyBindings,
  insertTable as insertTableText,
  listKeyBindings,
  previewExtensions,
  previewKeyBindings,
  previewRefreshEffects,
  typingExtensions,
} from './features';
import { flushSourceWriteBacks, flushSourceWriteBacksWithin, redrawFocusedSource } from './blocks';
import {
  blockRangeElements,
  liveBlockRange,
  caretRest,
  docText,
  noteDocChange,
  seedDocText,
  editorHighlightStyle,
  chunkedSyntaxHighlighting,
  editorMarkdown,
  parseToViewport,
  clampLine,
  headingScansField,
  jumpHighlightField,
  jumpHighlightMs,
  setJumpHighlight,
  type JumpVariant,
  forgetPendingReport,
  holdPendingReport,
  installShortcutFlush,
  reportsAfterFrame,
  readOnlyFilter,
  clampSearchMatch,
  currentSearchMatch,
  searchMatchExtension,
  setSearchMatch,
  type SearchMatch,
  type SharedEditorOptions,
} from './core';
import { sameString } from '../base';

export interface EditorCallbacks {
  onChange(text: string): void;
  onModeChange(mode: EditorMode): void;
  onCursorLine(line: number): void;
  onViewportRange(firstLine: number, lastLine: number): void;
  /** A Markdown or text file was dropped; absent when the owner does not take such drops. */
  onOpenMarkdown?: (text: string, path: string | undefined) => void;
}

export interface EditorCoreOptions {
  mode: EditorMode;
  filePath: string | null;
  /** The tab's id, owner of images pasted into the document ("" for none). */
  documentId?: string;
  typewriter: boolean;
  /** Already reduced to source mode by the caller. */
  lineNumbers: boolean;
  wordWrap: boolean;
  tabSize: number;
  spellCheck: boolean;
  readOnly: boolean;
  callbacks: EditorCallbacks;
}

export interface EditorCore {
  readonly view: EditorView;
  readonly mode: EditorMode;
  readonly readOnly: boolean;
  readonly shared: SharedEditorOptions;
  readonly destroyed: boolean;
  toggleMode(): void;
  setMode(mode: EditorMode): void;
  setFilePath(path: string | null): void;
  refreshPreview(): void;
  setTypewriter(on: boolean): void;
  setLineNumbers(on: boolean): void;
  setWordWrap(on: boolean): void;
  setTabSize(size: number): void;
  setSpellCheck(on: boolean): void;
  setReadOnly(on: boolean): void;
  scrollToLine(line: number): void;
  previewSearchMatch(match: SearchMatch | null): void;
  runAction(name: string): boolean;
  insertTable(rows: number, cols: number): void;
  /** Replaces the text as an ordinary (undoable, reported) edit, also while read-only. */
  replaceDocument(text: string): void;
  /** Reports the cursor line and the viewport lines for the current state. */
  reportPosition(): void;
  /** True while an edit of a large document waits for its change report. */
  readonly changePending: boolean;
  /** Sends a pending change report now. */
  flushChanges(): void;
  destroy(): void;
}

const markdownFileName = /\.(md|markdown|txt)$/i;

/** A read-only document is shown without an editable surface. */
function readOnlyExtension(on: boolean): Extension {
  return [EditorState.readOnly.of(on), EditorView.editable.of(!on)];
}

/**
 * The text area's accessible name, in the interface's language at each
 * update, and a tab stop: an editable text is one already, a read-only one
 * (not editable) would otherwise be out of the keyboard's reach, its text
 * not to be scrolled without a pointer.
 */
const contentAccess = EditorView.contentAttributes.of(() => ({
  'aria-label': translate(getLocale(), 'editor.content'),
  tabindex: '0',
}));

function spellCheckExtension(on: boolean): Extension {
  return EditorView.contentAttributes.of({ spellcheck: on ? 'true' : 'false' });
}

/** The smallest single change turning `before` into `after`. */
function minimalChange(
  before: string,
  after: string,
): { from: number; to: number; insert: string } {
  const shortest = Math.min(before.length, after.length);
  let start = 0;
  while (start < shortest && before.charCodeAt(start) === after.charCodeAt(start)) start += 1;
  let endBefore = before.length;
  let endAfter = after.length;
  while (
    endBefore > start &&
    endAfter > start &&
    before.charCodeAt(endBefore - 1) === after.charCodeAt(endAfter - 1)
  ) {
    endBefore -= 1;
    endAfter -= 1;
  }
  return { from: start, to: endBefore, insert: after.slice(start, endAfter) };
}

/**
 * The document of `text` as the editor holds it, split into lines, with its
 * string recorded (the preview's whole-document facts read that string at
 * creation; joining a multi-megabyte document's lines again there would
 * cost tens of milliseconds). A pass over the whole text: opening a large
 * document runs it in a task of its own.
 */
export function editorDocument(text: string): Text {
  const doc = EditorState.create({ doc: text }).doc;
  seedDocText(doc, text);
  return doc;
}

/** An editor whose state is built but whose view is not: `mount` puts it on the page. */
export interface PreparedEditor {
  /** Builds the view inside `host`; call once. */
  mount(host: HTMLElement): EditorCore;
}

/** Builds and shows an editor in one step. */
export function createEditorCore(
  host: HTMLElement,
  text: string | Text,
  options: EditorCoreOptions,
): EditorCore {
  return prepareEditorCore(text, options).mount(host);
}

/**
 * Builds an editor's state (extensions, the first parse, the preview's
 * decorations) without touching the page, so a large document's opening can
 * build the state and the view in frames of their own. `text` may be a
 * document from `editorDocument`.
 */
export function prepareEditorCore(text: string | Text, options: EditorCoreOptions): PreparedEditor {
  const { callbacks } = options;
  const shared: SharedEditorOptions = {
    filePath: options.filePath,
    readOnly: options.readOnly,
    documentId: options.documentId ?? '',
  };
  let mode: EditorMode = options.mode;
  let readOnly = options.readOnly;
  let typewriter = options.typewriter;
  let destroyed = false;
  let jumpTimer: ReturnType<typeof setTimeout> | undefined;
  let lastJumpVariant: JumpVariant = 'a';
  let typewriterFrame = 0;
  let searchMarked = false;
  let changePending = false;
  let reportScheduled = false;
  // Assigned by `mount`; nothing below reads it before the view exists.
  let view!: EditorView;

  const reportChange = () => {
    forgetPendingReport(reportChange);
    if (!changePending || destroyed) return;
    changePending = false;
    callbacks.onChange(docText(view.state.doc));
  };
  const scheduleChangeReport = () => {
    holdPendingReport(reportChange);
    if (reportScheduled) return;
    reportScheduled = true;
    afterNextPaint(() => {
      reportScheduled = false;
      reportChange();
    });
  };
  installShortcutFlush();

  const lineNumbersSlot = new Compartment();
  const wrapSlot = new Compartment();
  const tabSizeSlot = new Compartment();
  const spellCheckSlot = new Compartment();
  const readOnlySlot = new Compartment();
  const previewSlot = new Compartment();
  const typewriterSlot = new Compartment();

  const previewFor = (m: EditorMode): Extension =>
    m === 'preview' ? previewExtensions(shared) : [];

  const typewriterExtension = (on: boolean): Extension =>
    on
      ? EditorView.updateListener.of((update) => {
          if (!(update.selectionSet || update.docChanged) || typewriterFrame) return;
          const view = update.view;
          typewriterFrame = requestAnimationFrame(() => {
            typewriterFrame = 0;
            if (!view.dom.isConnected) return;
            view.dispatch({
              effects: EditorView.scrollIntoView(view.state.selection.main.head, { y: 'center' }),
            });
          });
        })
      : [];

  const reportViewport = (view: EditorView) => {
    const { doc } = view.state;
    callbacks.onViewportRange(
      doc.lineAt(view.viewport.from).number,
      doc.lineAt(view.viewport.to).number,
    );
  };

  // Widgets overlapping the shown search match carry a class of their own,
  // because their Markdown is hidden behind a drawing the mark cannot reach.
  const markSearchComponents = (view: EditorView) => {
    const match = currentSearchMatch(view.state);
    if (!match && !searchMarked) return;
    searchMarked = false;
    for (const element of blockRangeElements(view)) {
      const range = match ? liveBlockRange(view, element) : null;
      const overlaps = !!range && !!match && range.from < match.to && range.to > match.from;
      element.classList.toggle('cm-document-search-component', overlaps);
      if (overlaps) searchMarked = true;
    }
  };

  const onUpdate = (update: ViewUpdate) => {
    if (update.docChanged) {
      noteDocChange(update.startState.doc, update.state.doc, update.changes);
      changePending = true;
      if (reportsAfterFrame(update)) scheduleChangeReport();
      else reportChange();
    }
    if (update.selectionSet) {
      callbacks.onCursorLine(update.state.doc.lineAt(update.state.selection.main.head).number);
    }
    if (update.viewportChanged || update.selectionSet) reportViewport(update.view);
    if (
      update.viewportChanged ||
      update.docChanged ||
      update.selectionSet ||
      update.transactions.some((tr) => tr.effects.length > 0)
    ) {
      markSearchComponents(update.view);
    }
  };

  const openDroppedMarkdown = EditorView.domEventHandlers({
    drop(event) {
      const file = event.dataTransfer?.files?.[0];
      const open = callbacks.onOpenMarkdown;
      if (!file || !open || !markdownFileName.test(file.name)) return false;
      event.preventDefault();
      const path = (file as File & { path?: string }).path || undefined;
      file.text().then(
        (content) => open(content, path),
        () => undefined,
      );
      return true;
    },
  });

  const extensions: Extension[] = [
    searchMatchExtension(),
    jumpHighlightField,
    headingScansField,
    history(),
    drawSelection(),
    caretRest,
    dropCursor(),
    highlightActiveLine(),
    lineNumbersSlot.of(options.lineNumbers ? lineNumbers() : []),
    wrapSlot.of(options.wordWrap ? EditorView.lineWrapping : []),
    tabSizeSlot.of(EditorState.tabSize.of(options.tabSize)),
    spellCheckSlot.of(spellCheckExtension(options.spellCheck)),
    contentAccess,
    readOnlySlot.of(readOnlyExtension(readOnly)),
    readOnlyFilter,
    // The Markdown support binds its list keys at high precedence; the
    // list keys that refine them come first.
    Prec.high(keymap.of(listKeyBindings())),
    editorMarkdown(),
    parseToViewport,
    chunkedSyntaxHighlighting(editorHighlightStyle),
    typingExtensions(),
    // The key that switches preview and source is the window's (a shortcut a
    // person may change, handled before the editor sees it); a fixed binding
    // here would keep switching on the old key after a change. Left free,
    // Mod+/ does nothing in the editor: neither the library's comment toggle
    // nor the web view's own binding (select all) is one of its keys.
    keymap.of([
      { key: 'Mod-/', run: () => true, preventDefault: true },
      ...formattingKeyBindings(),
      { key: 'Tab', run: acceptCompletion },
      { key: 'ArrowDown', run: moveCompletionSelection(true) },
      { key: 'ArrowUp', run: moveCompletionSelection(false) },
      { key: 'Escape', run: closeCompletion },
      ...previewKeyBindings(shared),
      ...markdownKeymap,
      ...defaultKeymap,
      ...historyKeymap,
      // Find and find-and-replace are the window's dialogs, not CodeMirror's panel.
      { key: 'Mod-f', run: (view) => runEditorAction(view, 'find'), preventDefault: true },
      {
        key: 'Mod-h',
        mac: 'Mod-Alt-f',
        run: (view) => runEditorAction(view, 'findReplace'),
        preventDefault: true,
      },
      indentWithTab,
    ]),
    highlightSelectionMatches(),
    previewSlot.of(previewFor(mode)),
    typewriterSlot.of(typewriterExtension(typewriter)),
    openDroppedMarkdown,
    contentEventExtensions(shared),
    EditorView.updateListener.of(onUpdate),
  ];

  const doc = typeof text === 'string' ? editorDocument(text) : text;
  const state = EditorState.create({ doc, extensions });

  const mount = (host: HTMLElement): EditorCore => {
    if (view) throw new Error('the editor is already mounted');
    view = new EditorView({ state, parent: host });
    return core;
  };

  const reconfigure = (effect: StateEffect<unknown>) => {
    if (!destroyed) view.dispatch({ effects: effect });
  };

  const core: EditorCore = {
    get view() {
      return view;
    },
    get mode() {
      return mode;
    },
    get readOnly() {
      return readOnly;
    },
    shared,
    get destroyed() {
      return destroyed;
    },

    toggleMode() {
      if (destroyed || readOnly) return;
      flushSourceWriteBacks(view);
      mode = mode === 'source' ? 'preview' : 'source';
      reconfigure(previewSlot.reconfigure(previewFor(mode)));
      callbacks.onModeChange(mode);
    },

    setMode(next) {
      if (next === 'source' && readOnly) return;
      if (next !== mode) core.toggleMode();
    },

    setFilePath(path) {
      if (shared.filePath === path) return;
      shared.filePath = path;
      if (mode === 'preview') core.refreshPreview();
    },

    refreshPreview() {
      if (destroyed || mode !== 'preview') return;
      const effects = previewRefreshEffects();
      if (effects.length > 0) view.dispatch({ effects });
    },

    setTypewriter(on) {
      if (on === typewriter) return;
      typewriter = on;
      reconfigure(typewriterSlot.reconfigure(typewriterExtension(on)));
    },

    setLineNumbers(on) {
      reconfigure(lineNumbersSlot.reconfigure(on ? lineNumbers() : []));
    },

    setWordWrap(on) {
      reconfigure(wrapSlot.reconfigure(on ? EditorView.lineWrapping : []));
    },

    setTabSize(size) {
      reconfigure(tabSizeSlot.reconfigure(EditorState.tabSize.of(size)));
    },

    setSpellCheck(on) {
      reconfigure(spellCheckSlot.reconfigure(spellCheckExtension(on)));
    },

    setReadOnly(on) {
      if (destroyed || on === readOnly) return;
      readOnly = on;
      shared.readOnly = on;
      const switchToPreview = on && mode === 'source';
      if (switchToPreview) mode = 'preview';
      const effects = [readOnlySlot.reconfigure(readOnlyExtension(on))];
      if (switchToPreview) effects.push(previewSlot.reconfigure(previewFor('preview')));
      view.dispatch({
        effects:
          mode === 'preview' && !switchToPreview
            ? [...effects, ...previewRefreshEffects()]
            : effects,
      });
      if (switchToPreview) callbacks.onModeChange('preview');
      if (on) {
        for (const block of view.contentDOM.querySelectorAll<HTMLElement>('.md-block--editing')) {
          block.classList.remove('md-block--editing');
          block.querySelector<HTMLElement>('[data-block-source]')?.blur();
        }
      }
      view.requestMeasure();
    },

    scrollToLine(line) {
      if (destroyed) return;
      const { doc } = view.state;
      const target = doc.line(clampLine(line, doc.lines)).from;
      if (jumpTimer !== undefined) clearTimeout(jumpTimer);
      lastJumpVariant = lastJumpVariant === 'a' ? 'b' : 'a';
      view.dispatch({
        selection: EditorSelection.cursor(target),
        effects: [
          EditorView.scrollIntoView(target, { y: 'center' }),
          setJumpHighlight.of({ lineStart: target, variant: lastJumpVariant }),
        ],
      });
      jumpTimer = setTimeout(() => {
        jumpTimer = undefined;
        if (destroyed || !view.dom.isConnected) return;
        view.dispatch({ effects: setJumpHighlight.of(null) });
        // A dialog opened while the line was highlighted (quick open right
        // after a search result) keeps its field: keys typed there must not
        // land in the document behind it.
        if (openDialogNames().length === 0) view.focus();
      }, jumpHighlightMs);
    },

    previewSearchMatch(match) {
      if (destroyed) return;
      if (!match) {
        view.dispatch({ effects: setSearchMatch.of(null) });
        return;
      }
      const clamped = clampSearchMatch(match, view.state.doc.length);
      view.dispatch({
        selection: EditorSelection.single(clamped.from, clamped.to),
        effects: [
          setSearchMatch.of(clamped),
          EditorView.scrollIntoView(clamped.from, { y: 'center' }),
        ],
      });
    },

    runAction(name) {
      return destroyed ? false : runEditorAction(view, name);
    },

    insertTable(rows, cols) {
      if (!destroyed) insertTableText(view, rows, cols);
    },

    replaceDocument(next) {
      if (destroyed) return;
      const wanted = normalizeLineBreaks(next);
      let current = docText(view.state.doc);
      if (sameString(current, wanted)) return;
      let change = minimalChange(current, wanted);
      // Typing a block holds back is written before its block is replaced
      // (one undo brings it back), not after, over the new text.
      if (flushSourceWriteBacksWithin(view, change.from, change.to)) {
        current = docText(view.state.doc);
        change = minimalChange(current, wanted);
      }
      const lifted = readOnly;
      if (lifted) view.dispatch({ effects: readOnlySlot.reconfigure(readOnlyExtension(false)) });
      const main = view.state.selection.main;
      const length = wanted.length;
      view.dispatch({
        changes: change,
        selection: EditorSelection.single(
          Math.min(main.anchor, length),
          Math.min(main.head, length),
        ),
        // A text set from outside is its own undo step, never merged with typing.
        annotations: isolateHistory.of('full'),
      });
      if (lifted) view.dispatch({ effects: readOnlySlot.reconfigure(readOnlyExtension(true)) });
      redrawFocusedSource(view);
    },

    get changePending() {
      return changePending;
    },

    flushChanges() {
      reportChange();
    },

    reportPosition() {
      if (destroyed) return;
      callbacks.onCursorLine(view.state.doc.lineAt(view.state.selection.main.head).number);
      reportViewport(view);
    },

    destroy() {
      if (destroyed) return;
      flushSourceWriteBacks(view);
      reportChange();
      destroyed = true;
      if (jumpTimer !== undefined) clearTimeout(jumpTimer);
      if (typewriterFrame) cancelAnimationFrame(typewriterFrame);
      view.destroy();
    },
  };
  return { mount };
}
