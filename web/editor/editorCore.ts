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
} from '@codemirror/view';
import { normalizeLineBreaks } from '../base';
import { getLocale, translate } from '../base/messages';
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
  caretRest,
  docText,
  seedDocText,
  editorHighlightStyle,
  chunkedSyntaxHighlighting,
  editorMarkdown,
  editorModeField,
  editorReports,
  flushEditorReport,
  hasUnreportedEdit,
  reportEditorPosition,
  parseToViewport,
  headingScansField,
  jumpHighlightField,
  jumpToLine,
  lineJumps,
  installShortcutFlush,
  readOnlyFilter,
  clampSearchMatch,
  searchComponentMarks,
  searchMatchExtension,
  setEditorMode,
  setSearchMatch,
  typewriterScrolling,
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

export { deferredChangeReportLength } from './core';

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

/** The slots of the settings that change without rebuilding the view. */
interface EditorSlots {
  lineNumbers: Compartment;
  wrap: Compartment;
  tabSize: Compartment;
  spellCheck: Compartment;
  readOnly: Compartment;
  preview: Compartment;
  typewriter: Compartment;
}

function newSlots(): EditorSlots {
  return {
    lineNumbers: new Compartment(),
    wrap: new Compartment(),
    tabSize: new Compartment(),
    spellCheck: new Compartment(),
    readOnly: new Compartment(),
    preview: new Compartment(),
    typewriter: new Compartment(),
  };
}

/** The preview's extensions in preview mode; nothing in source mode. */
function previewFor(mode: EditorMode, shared: SharedEditorOptions): Extension {
  return mode === 'preview' ? previewExtensions(shared) : [];
}

/** A Markdown or text file dropped on the text goes to the owner, when it takes such drops. */
function openDroppedMarkdown(callbacks: EditorCallbacks): Extension {
  return EditorView.domEventHandlers({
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
}

/**
 * The editor's keys. The key that switches preview and source is the
 * window's (a shortcut a person may change, handled before the editor sees
 * it); a fixed binding here would keep switching on the old key after a
 * change. Left free, Mod+/ does nothing in the editor: neither the
 * library's comment toggle nor the web view's own binding (select all) is
 * one of its keys.
 */
function editorKeymap(shared: SharedEditorOptions): Extension {
  return keymap.of([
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
  ]);
}

/** Every extension of an editor, in its fixed order, the settings in their slots. */
function editorExtensions(
  options: EditorCoreOptions,
  shared: SharedEditorOptions,
  slots: EditorSlots,
): Extension[] {
  return [
    searchMatchExtension(),
    jumpHighlightField,
    lineJumps,
    headingScansField,
    editorModeField.init(() => options.mode),
    history(),
    drawSelection(),
    caretRest,
    dropCursor(),
    highlightActiveLine(),
    slots.lineNumbers.of(options.lineNumbers ? lineNumbers() : []),
    slots.wrap.of(options.wordWrap ? EditorView.lineWrapping : []),
    slots.tabSize.of(EditorState.tabSize.of(options.tabSize)),
    slots.spellCheck.of(spellCheckExtension(options.spellCheck)),
    contentAccess,
    slots.readOnly.of(readOnlyExtension(options.readOnly)),
    readOnlyFilter,
    // The Markdown support binds its list keys at high precedence; the
    // list keys that refine them come first.
    Prec.high(keymap.of(listKeyBindings())),
    editorMarkdown(),
    parseToViewport,
    chunkedSyntaxHighlighting(editorHighlightStyle),
    typingExtensions(),
    editorKeymap(shared),
    highlightSelectionMatches(),
    slots.preview.of(previewFor(options.mode, shared)),
    slots.typewriter.of(options.typewriter ? typewriterScrolling : []),
    openDroppedMarkdown(options.callbacks),
    contentEventExtensions(shared),
    editorReports(options.callbacks),
    searchComponentMarks,
  ];
}

/** The smallest change from the view's text to `wanted`, after writing back typing a block holds inside it. */
function changeTo(view: EditorView, wanted: string): { from: number; to: number; insert: string } {
  let change = minimalChange(docText(view.state.doc), wanted);
  // Typing a block holds back is written before its block is replaced
  // (one undo brings it back), not after, over the new text.
  if (flushSourceWriteBacksWithin(view, change.from, change.to))
    change = minimalChange(docText(view.state.doc), wanted);
  return change;
}

/** Ends the editing of every widget's source (a document turned read-only). */
function stopWidgetEditing(view: EditorView): void {
  for (const block of view.contentDOM.querySelectorAll<HTMLElement>('.md-block--editing')) {
    block.classList.remove('md-block--editing');
    block.querySelector<HTMLElement>('[data-block-source]')?.blur();
  }
}

/**
 * Builds an editor's state (extensions, the first parse, the preview's
 * decorations) without touching the page, so a large document's opening can
 * build the state and the view in frames of their own. `text` may be a
 * document from `editorDocument`. What the editor keeps while it runs (its
 * mode, its reports, the jump's highlight, typewriter scrolling) lives in
 * the view's state and plugins; the handle keeps only whether it is gone.
 */
export function prepareEditorCore(text: string | Text, options: EditorCoreOptions): PreparedEditor {
  const { callbacks } = options;
  const shared: SharedEditorOptions = {
    filePath: options.filePath,
    readOnly: options.readOnly,
    documentId: options.documentId ?? '',
  };
  const slots = newSlots();
  installShortcutFlush();
  const doc = typeof text === 'string' ? editorDocument(text) : text;
  const state = EditorState.create({ doc, extensions: editorExtensions(options, shared, slots) });

  let destroyed = false;
  // Assigned by `mount`; nothing below reads it before the view exists.
  let view!: EditorView;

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
      return view.state.field(editorModeField);
    },
    get readOnly() {
      return view.state.readOnly;
    },
    shared,
    get destroyed() {
      return destroyed;
    },

    toggleMode() {
      if (destroyed || core.readOnly) return;
      flushSourceWriteBacks(view);
      const mode = core.mode === 'source' ? 'preview' : 'source';
      view.dispatch({
        effects: [slots.preview.reconfigure(previewFor(mode, shared)), setEditorMode.of(mode)],
      });
      callbacks.onModeChange(mode);
    },

    setMode(next) {
      if (next === 'source' && core.readOnly) return;
      if (next !== core.mode) core.toggleMode();
    },

    setFilePath(path) {
      if (shared.filePath === path) return;
      shared.filePath = path;
      if (core.mode === 'preview') core.refreshPreview();
    },

    refreshPreview() {
      if (destroyed || core.mode !== 'preview') return;
      const effects = previewRefreshEffects();
      if (effects.length > 0) view.dispatch({ effects });
    },

    setTypewriter(on) {
      if (destroyed || on === (view.plugin(typewriterScrolling) !== null)) return;
      reconfigure(slots.typewriter.reconfigure(on ? typewriterScrolling : []));
    },

    setLineNumbers(on) {
      reconfigure(slots.lineNumbers.reconfigure(on ? lineNumbers() : []));
    },

    setWordWrap(on) {
      reconfigure(slots.wrap.reconfigure(on ? EditorView.lineWrapping : []));
    },

    setTabSize(size) {
      reconfigure(slots.tabSize.reconfigure(EditorState.tabSize.of(size)));
    },

    setSpellCheck(on) {
      reconfigure(slots.spellCheck.reconfigure(spellCheckExtension(on)));
    },

    setReadOnly(on) {
      if (destroyed || on === core.readOnly) return;
      shared.readOnly = on;
      const switchToPreview = on && core.mode === 'source';
      const effects: StateEffect<unknown>[] = [slots.readOnly.reconfigure(readOnlyExtension(on))];
      if (switchToPreview)
        effects.push(
          slots.preview.reconfigure(previewFor('preview', shared)),
          setEditorMode.of('preview'),
        );
      else if (core.mode === 'preview') effects.push(...previewRefreshEffects());
      view.dispatch({ effects });
      if (switchToPreview) callbacks.onModeChange('preview');
      if (on) stopWidgetEditing(view);
      view.requestMeasure();
    },

    scrollToLine(line) {
      if (!destroyed) jumpToLine(view, line);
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
      if (sameString(docText(view.state.doc), wanted)) return;
      const change = changeTo(view, wanted);
      const lifted = core.readOnly;
      if (lifted) view.dispatch({ effects: slots.readOnly.reconfigure(readOnlyExtension(false)) });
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
      if (lifted) view.dispatch({ effects: slots.readOnly.reconfigure(readOnlyExtension(true)) });
      redrawFocusedSource(view);
    },

    get changePending() {
      return hasUnreportedEdit(view);
    },

    flushChanges() {
      flushEditorReport(view);
    },

    reportPosition() {
      if (!destroyed) reportEditorPosition(view);
    },

    destroy() {
      if (destroyed) return;
      flushSourceWriteBacks(view);
      flushEditorReport(view);
      destroyed = true;
      view.destroy();
    },
  };
  return { mount };
}
