// The editor of one open document. Properties go in, reports come out, and
// the rest of the page drives it through `EditorHandle`. The component owns
// no document state beyond its view: the text comes from `value`, every edit
// goes back through `onChange`, and the tab keeps mode and view state.
import {
  forwardRef,
  useLayoutEffect,
  useRef,
  useState,
  type ForwardedRef,
  type MouseEvent,
} from 'react';
import { afterNextPaint } from '../base';
import { getLocale, type Locale } from '../base/messages';
import { isMac } from '../base';
import { headingsFromSites, type Heading } from '../base/markdown';
import { writeClipboardText } from '../platform';
import { ContextMenu } from '../base/ui';
import { focusKeptElsewhere } from '../base/ui';
import type { EditorMode } from '../base/settings';
import { normalizeLineBreaks } from '../base';
import type { TextCounts } from '../base';
import { pageSelectionTextIn } from './actions';
import { editorContextMenuItems } from './contextMenu';
import {
  aiResultSpec,
  captureAiSelectionIn,
  type AiSelection,
  countDocAtIdle,
  docCounts,
  docText,
  editorHeadingSites,
  keepHeadingReading,
  type SitesFromLine,
  sameTextRange,
  textDifference,
  captureViewState,
  restoreViewState,
  type DocumentViewState,
} from './core';
import { sameString } from '../base';
import {
  editorDocument,
  prepareEditorCore,
  type EditorCallbacks,
  type EditorCore,
  type EditorCoreOptions,
  type PreparedEditor,
} from './editorCore';
import type { SearchMatch } from './core';
import type { Text } from '@codemirror/state';
import {
  applyEditorStylesheet,
  customCssChangedEvent,
  removeEditorStylesheet,
  visualThemeChangedEvent,
} from './host';
import { focusCellPlace, focusedCellPlace, selectedTableCellsText } from './tables';

export { warmUpEditor } from './editorWarmUp';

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

export interface EditorProps {
  initialViewState?: DocumentViewState;
  active?: boolean;
  locale?: Locale;
  value: string;
  mode: EditorMode;
  filePath?: string | null;
  /** The tab's id: owner of images pasted into this document. */
  documentId?: string;
  typewriter?: boolean;
  lineNumbers?: boolean;
  wordWrap?: boolean;
  tabSize?: number;
  spellCheck?: boolean;
  readOnly?: boolean;
  aiEnabled?: boolean;
  onAiRequest?: (selection: AiSelection) => void;
  onChange: (text: string) => void;
  onModeChange: (mode: EditorMode) => void;
  onCursorLine?: (line: number) => void;
  onOpenMarkdown?: (text: string, path: string | undefined) => void;
  onViewportRange?: (firstLine: number, lastLine: number) => void;
}

interface MenuState {
  x: number;
  y: number;
  capturedText: string | null;
}

/**
 * Documents longer than this (in UTF-16 units) are built over three frames
 * when their editor mounts: the line split, the state and the view each take
 * tens of milliseconds on a multi-megabyte text, too much for one frame.
 */
export const stagedMountLength = 256 * 1024;

/** True when both option sets build the same editor (the callbacks aside). */
function sameCoreOptions(a: EditorCoreOptions, b: EditorCoreOptions): boolean {
  return (
    a.mode === b.mode &&
    a.filePath === b.filePath &&
    a.documentId === b.documentId &&
    a.typewriter === b.typewriter &&
    a.lineNumbers === b.lineNumbers &&
    a.wordWrap === b.wordWrap &&
    a.tabSize === b.tabSize &&
    a.spellCheck === b.spellCheck &&
    a.readOnly === b.readOnly
  );
}

/** Sets a forwarded ref, whichever form it has. */
function assignRef<T>(ref: ForwardedRef<T>, value: T | null): void {
  if (typeof ref === 'function') ref(value);
  else if (ref) ref.current = value;
}

/** Runs `effect` when `value` changes after the first render (the core was created with the first value). */
function useOnChange<T>(value: T, effect: (value: T) => void): void {
  const previous = useRef(value);
  useLayoutEffect(() => {
    if (Object.is(previous.current, value)) return;
    previous.current = value;
    effect(value);
  });
}

export const Editor = forwardRef<EditorHandle, EditorProps>(function Editor(props, ref) {
  const {
    value,
    mode,
    readOnly = false,
    active = true,
    lineNumbers = false,
    wordWrap = true,
    tabSize = 2,
    spellCheck = false,
    typewriter = false,
    filePath = null,
  } = props;
  const showLineNumbers = lineNumbers && mode === 'source';

  const hostRef = useRef<HTMLDivElement>(null);
  const coreRef = useRef<EditorCore | null>(null);
  const latest = useRef(props);
  latest.current = props;
  const knownText = useRef(value);
  const activeRef = useRef(active);
  activeRef.current = active;
  const pendingViewState = useRef<DocumentViewState | null>(props.initialViewState ?? null);
  const lastCaptured = useRef<DocumentViewState | null>(props.initialViewState ?? null);
  const [menu, setMenu] = useState<MenuState | null>(null);
  const viewStateGetter = useRef<() => DocumentViewState | undefined>(() => undefined);

  const capture = (core: EditorCore): DocumentViewState => {
    const state = captureViewState(core.view);
    // A table cell being typed in is where the person is: a new editor for
    // the same document (a reload from disk) puts them back in it, or at
    // the table in the text when the cell is gone.
    const cell = focusedCellPlace(core.view);
    if (cell) Object.assign(state, { anchor: cell.table, head: cell.table, tableCell: cell });
    lastCaptured.current = state;
    return state;
  };

  // The document shown takes the focus, unless the person is working in a
  // region that keeps it (a file picked in the workspace tree).
  const activate = (core: EditorCore) => {
    core.view.requestMeasure();
    if (!focusKeptElsewhere()) core.view.focus();
    const pending = pendingViewState.current;
    if (pending) {
      pendingViewState.current = null;
      restoreViewState(core.view, pending);
      if (pending.tableCell && !focusKeptElsewhere()) focusCellPlace(core.view, pending.tableCell);
    }
    core.reportPosition();
  };

  /**
   * The editor's state when its text is `text` (the same string it reported,
   * answered without reading it); null before the view exists or once the
   * editor is ahead of or behind `text`.
   */
  const stateHolding = (text: string) => {
    const state = coreRef.current?.view.state;
    return state && sameString(docText(state.doc), text) ? state : null;
  };

  // One handle per mount; it reaches `ref` once the view exists.
  const [handle] = useState((): EditorHandle => ({
    previewSearchMatch: (match) => coreRef.current?.previewSearchMatch(match),
    scrollToLine: (line) => coreRef.current?.scrollToLine(line),
    runAction: (name) => {
      coreRef.current?.runAction(name);
    },
    insertTable: (rows, cols) => coreRef.current?.insertTable(rows, cols),
    refreshPreview: () => coreRef.current?.refreshPreview(),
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
    hasUnreportedEdit: () => coreRef.current?.changePending ?? false,
    resetContent: (text) => {
      const core = coreRef.current;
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
      const core = coreRef.current;
      const host = hostRef.current;
      if (!core || !host) return '';
      const shown = pageSelectionTextIn(host);
      if (shown !== '') return shown;
      const main = core.view.state.selection.main;
      return core.view.state.sliceDoc(main.from, main.to);
    },
    captureAiSelection: (text) => {
      const core = coreRef.current;
      const host = hostRef.current;
      if (!core || !host) return null;
      return captureAiSelectionIn(core.view.state, text, () => pageSelectionTextIn(host));
    },
    applyAiResult: (selection, text, append) => {
      const core = coreRef.current;
      if (!core || core.readOnly) return false;
      const change = aiResultSpec(core.view.state, selection, text, append);
      if (!change) return false;
      core.view.dispatch(change);
      // The caret waits after the new text, so typing (or undo) goes on there.
      core.view.focus();
      return true;
    },
    getViewState: () => viewStateGetter.current(),
  }));

  // Creation, once the host element exists; everything is undone on unmount.
  // A large document is built over three frames (its lines, the editor's
  // state, the view), none of which alone holds up the window for long; the
  // handle reaches `ref` only once the view exists.
  useLayoutEffect(() => {
    const host = hostRef.current!;
    let cancelStage: (() => void) | null = null;
    let teardown: (() => void) | null = null;
    let stopCounting: (() => void) | null = null;

    const callbacks: EditorCallbacks = {
      onChange: (text) => {
        knownText.current = text;
        latest.current.onChange(text);
      },
      onModeChange: (next) => latest.current.onModeChange(next),
      onCursorLine: (line) => latest.current.onCursorLine?.(line),
      onViewportRange: (first, last) => latest.current.onViewportRange?.(first, last),
      get onOpenMarkdown() {
        return latest.current.onOpenMarkdown;
      },
    };
    const currentOptions = (): EditorCoreOptions => {
      const current = latest.current;
      const currentMode = current.mode;
      return {
        mode: currentMode,
        filePath: current.filePath ?? null,
        documentId: current.documentId,
        typewriter: current.typewriter ?? false,
        lineNumbers: (current.lineNumbers ?? false) && currentMode === 'source',
        wordWrap: current.wordWrap ?? true,
        tabSize: current.tabSize ?? 2,
        spellCheck: current.spellCheck ?? false,
        readOnly: current.readOnly ?? false,
        callbacks,
      };
    };

    const mount = (text: string, prepared: PreparedEditor, builtWith: EditorCoreOptions) => {
      // Properties or text changed while a large document was being built:
      // the state is built again from what holds now (rare, and only costs time).
      const options = currentOptions();
      const wanted = latest.current.value;
      if (!sameString(wanted, text) || !sameCoreOptions(options, builtWith)) {
        prepared = prepareEditorCore(wanted, options);
      }
      knownText.current = wanted;
      const core = prepared.mount(host);
      coreRef.current = core;
      teardown = setUpMountedCore(core, host);
      assignRef(ref, handle);
    };

    const text = knownText.current;
    if (text.length <= stagedMountLength) {
      const options = currentOptions();
      mount(text, prepareEditorCore(text, options), options);
    } else {
      cancelStage = afterNextPaint(() => {
        const doc = editorDocument(text);
        // The status bar's first figures come from these kept counts.
        stopCounting = countDocAtIdle(doc);
        cancelStage = afterNextPaint(() => {
          const options = currentOptions();
          const prepared = prepareEditorCore(doc, options);
          cancelStage = afterNextPaint(() => {
            cancelStage = null;
            mount(text, prepared, options);
          });
        });
      });
    }

    return () => {
      cancelStage?.();
      stopCounting?.();
      if (teardown) {
        assignRef(ref, null);
        teardown();
      }
    };
    // The view is built once per mount with the props of that moment; later
    // changes reach it through the effects below, never by rebuilding it.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  /** Wires a new view to the page and the component; returns what undoes it. */
  const setUpMountedCore = (core: EditorCore, host: HTMLElement): (() => void) => {
    const getter = (): DocumentViewState | undefined => {
      if (pendingViewState.current) return pendingViewState.current;
      if (core.destroyed) return lastCaptured.current ?? undefined;
      if (!activeRef.current && lastCaptured.current) {
        const main = core.view.state.selection.main;
        return { ...lastCaptured.current, anchor: main.anchor, head: main.head };
      }
      return capture(core);
    };
    viewStateGetter.current = getter;
    if (!pendingViewState.current) {
      // A new view shows the top of its text with the initial selection;
      // reading that from the view would lay the page out inside this task
      // and again in the frame after it.
      const main = core.view.state.selection.main;
      lastCaptured.current = {
        anchor: main.anchor,
        head: main.head,
        scrollAnchor: 0,
        scrollOffset: 0,
        scrollLeft: 0,
      };
    }

    const onScroll = () => {
      if (activeRef.current && !pendingViewState.current) capture(core);
    };
    core.view.scrollDOM.addEventListener('scroll', onScroll, { passive: true });

    // A read-only document takes no typing, pasting or dropping, not even
    // into a widget's own source area.
    const refuseWhileReadOnly = (event: Event) => {
      if (!core.readOnly) return;
      event.preventDefault();
      event.stopPropagation();
    };
    for (const type of ['beforeinput', 'paste', 'drop']) {
      host.addEventListener(type, refuseWhileReadOnly, true);
    }

    applyEditorStylesheet(host);
    const onCustomCss = () => applyEditorStylesheet(host);
    const onTheme = () => core.refreshPreview();
    window.addEventListener(customCssChangedEvent, onCustomCss);
    window.addEventListener(visualThemeChangedEvent, onTheme);

    if (activeRef.current) activate(core);

    return () => {
      core.view.scrollDOM.removeEventListener('scroll', onScroll);
      for (const type of ['beforeinput', 'paste', 'drop']) {
        host.removeEventListener(type, refuseWhileReadOnly, true);
      }
      window.removeEventListener(customCssChangedEvent, onCustomCss);
      window.removeEventListener(visualThemeChangedEvent, onTheme);
      core.destroy();
      coreRef.current = null;
      removeEditorStylesheet(host);
    };
  };

  // Property changes map one to one onto core operations.
  useOnChange(typewriter, (on) => coreRef.current?.setTypewriter(on));
  useOnChange(showLineNumbers, (on) => coreRef.current?.setLineNumbers(on));
  useOnChange(wordWrap, (on) => coreRef.current?.setWordWrap(on));
  useOnChange(tabSize, (size) => coreRef.current?.setTabSize(size));
  useOnChange(spellCheck, (on) => coreRef.current?.setSpellCheck(on));
  useOnChange(readOnly, (on) => coreRef.current?.setReadOnly(on));
  useOnChange(mode, (next) => coreRef.current?.setMode(next));
  useOnChange(filePath, (path) => coreRef.current?.setFilePath(path));
  useOnChange(props.locale, () => coreRef.current?.refreshPreview());
  useOnChange(active, (on) => {
    const core = coreRef.current;
    if (on && core) activate(core);
  });

  // Value synchronisation: a text from the owner that the editor has not
  // reported itself replaces the document (as an undoable edit).
  useLayoutEffect(() => {
    const core = coreRef.current;
    if (!core || sameString(value, knownText.current)) return;
    if (sameString(docText(core.view.state.doc), normalizeLineBreaks(value))) {
      knownText.current = value;
      return;
    }
    knownText.current = value;
    core.replaceDocument(value);
  }, [value, readOnly]);

  const openMenu = (event: MouseEvent<HTMLDivElement>) => {
    event.preventDefault();
    const host = hostRef.current;
    if (!host) return;
    const captured = selectedTableCellsText(event.target) ?? pageSelectionTextIn(host);
    setMenu({
      x: event.clientX,
      y: event.clientY,
      capturedText: captured === '' ? null : captured,
    });
  };

  const menuItems = menu
    ? editorContextMenuItems({
        locale: props.locale ?? getLocale(),
        readOnly,
        aiEnabled: props.aiEnabled ?? false,
        isMac,
        capturedText: menu.capturedText,
        run: (action) => coreRef.current?.runAction(action),
        copyText: (text) => {
          writeClipboardText(text).catch(() => undefined);
        },
        requestAi: (captured) => {
          const core = coreRef.current;
          const host = hostRef.current;
          if (!core || !host) return;
          const selection = captureAiSelectionIn(core.view.state, captured ?? undefined, () =>
            pageSelectionTextIn(host),
          );
          if (selection) latest.current.onAiRequest?.(selection);
        },
      })
    : [];

  const classes = ['editor-host', `editor-host--${mode}`];
  if (showLineNumbers) classes.push('editor-host--line-numbers');
  if (readOnly) classes.push('editor-host--readonly');

  return (
    <>
      <div ref={hostRef} className={classes.join(' ')} onContextMenu={openMenu} />
      {menu && (
        <ContextMenu x={menu.x} y={menu.y} items={menuItems} onClose={() => setMenu(null)} />
      )}
    </>
  );
});
