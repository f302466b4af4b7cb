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
import { isMac, normalizeLineBreaks, sameString } from '../base';
import { getLocale, type Locale } from '../base/messages';
import { writeClipboardText } from '../platform';
import { ContextMenu, focusKeptElsewhere, openDialogNames } from '../base/ui';
import type { EditorMode } from '../base/settings';
import { pageSelectionTextIn } from './actions';
import { editorContextMenuItems } from './contextMenu';
import {
  captureAiSelectionIn,
  type AiSelection,
  docText,
  captureViewState,
  restoreViewState,
  type DocumentViewState,
} from './core';
import {
  type EditorCallbacks,
  type EditorCore,
  type EditorCoreOptions,
  type PreparedEditor,
  prepareEditorCore,
} from './editorCore';
import { editorHandle, type EditorHandle } from './editorHandle';
import { wireEditorHost } from './editorHostWiring';
import { prepareEditorInStages, sameCoreOptions } from './stagedPreparation';
import { focusCellPlace, focusedCellPlace, selectedTableCellsText } from './tables';

export { warmUpEditor } from './editorWarmUp';

export type { EditorHandle, TextChange, TextVersion } from './editorHandle';
export { stagedMountLength } from './stagedPreparation';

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
  // region that keeps it (a file picked in the workspace tree) or in a
  // dialog: a large document whose editor is built after find was opened
  // over the window would take the keys typed into the find field, and
  // they would edit the document.
  const mayTakeFocus = () => !focusKeptElsewhere() && openDialogNames().length === 0;
  const activate = (core: EditorCore) => {
    core.view.requestMeasure();
    if (mayTakeFocus()) core.view.focus();
    const pending = pendingViewState.current;
    if (pending) {
      pendingViewState.current = null;
      restoreViewState(core.view, pending);
      if (pending.tableCell && mayTakeFocus()) focusCellPlace(core.view, pending.tableCell);
    }
    core.reportPosition();
  };

  // One handle per mount; it reaches `ref` once the view exists.
  const [handle] = useState(() =>
    editorHandle({
      core: () => coreRef.current,
      host: () => hostRef.current,
      knownText,
      viewState: () => viewStateGetter.current(),
    }),
  );

  // Creation, once the host element exists; everything is undone on unmount.
  // A large document is built over three frames (its lines, the editor's
  // state, the view), none of which alone holds up the window for long; the
  // handle reaches `ref` only once the view exists.
  useLayoutEffect(() => {
    const host = hostRef.current!;
    let teardown: (() => void) | null = null;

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
    const cancelPreparation = prepareEditorInStages(text, currentOptions, (prepared, builtWith) =>
      mount(text, prepared, builtWith),
    );

    return () => {
      cancelPreparation();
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

    const unwireHost = wireEditorHost(core, host);

    if (activeRef.current) activate(core);

    return () => {
      core.view.scrollDOM.removeEventListener('scroll', onScroll);
      core.destroy();
      coreRef.current = null;
      unwireHost();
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
