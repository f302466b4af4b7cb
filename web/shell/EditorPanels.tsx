// The editor panels: one per tab that left the welcome page, the inactive
// ones kept mounted but hidden, each loading the editor on first use and
// re-created when its tab is reloaded from disk (a new revision).
import { lazy, memo, Suspense, useCallback, useRef, useState } from 'react';
import type { Locale } from '../base/messages';
import { scheduleIdle } from '../base';
import type { AiSelection, EditorHandle } from '../editor';
import type { DocumentTab } from '../workspace';
import type { EditorMode } from '../base/settings';
import { hasEditorPanel } from './welcome';

type EditorComponent = typeof import('../editor/Editor').Editor;

/** The editor's component once its module has arrived. */
let loadedEditor: EditorComponent | null = null;

const loadEditorModule = () =>
  import('../editor/Editor').then((module) => {
    loadedEditor = module.Editor;
    return module;
  });

const LazyEditor = lazy(() => loadEditorModule().then((module) => ({ default: module.Editor })));

/**
 * The component a panel draws its editor with, chosen once per panel: the
 * loaded module's own when it has arrived, so the first document's render
 * neither suspends nor commits a fallback and renders again (tens of ms in
 * the frame that shows it); the lazy one, under the panel's Suspense,
 * before. Never switched afterwards: another component type would rebuild
 * the editor.
 */
function usePanelEditor(): EditorComponent | typeof LazyEditor {
  const [component] = useState(() => loadedEditor ?? LazyEditor);
  return component;
}

/**
 * Loads the editor's code ahead of its first use, then, at the next idle
 * time, warms the editor up (one hidden editor built and laid out), so the
 * first document opened neither waits for the code nor pays the engine's
 * first-editor costs in its opening frame. A failure to load is left for
 * that first use to meet (and report) again.
 */
export function preloadEditor(): Promise<void> {
  return loadEditorModule().then(
    (module) => {
      scheduleIdle(module.warmUpEditor);
    },
    () => undefined,
  );
}

export interface EditorPreferences {
  lineNumbers: boolean;
  wordWrap: boolean;
  tabSize: number;
  spellCheck: boolean;
  typewriter: boolean;
}

export interface EditorPanelsProps {
  tabs: readonly DocumentTab[];
  activeId: string;
  locale: Locale;
  /** Hidden (not removed) while the welcome page shows. */
  hidden: boolean;
  preferences: EditorPreferences;
  aiEnabled: boolean;
  /** Records a tab's mounted editor; the returned function forgets it. */
  registerEditor(tabId: string, handle: EditorHandle): () => void;
  onChange(tabId: string, text: string): void;
  onModeChange(tabId: string, mode: EditorMode): void;
  onCursorLine(tabId: string, line: number): void;
  onViewportRange(tabId: string, first: number, last: number): void;
  onOpenMarkdown(text: string, path: string | undefined): void;
  /** The AI item of a tab's context menu was chosen, for this text. */
  onAiRequest(tabId: string, selection: AiSelection): void;
}

interface PanelProps extends Omit<EditorPanelsProps, 'tabs' | 'activeId' | 'hidden'> {
  tab: DocumentTab;
  active: boolean;
}

// Memoised: typing in one document re-renders only its own panel (the App
// passes stable callbacks and preference objects).
const EditorPanel = memo(function EditorPanel({
  tab,
  active,
  locale,
  preferences,
  aiEnabled,
  registerEditor,
  ...report
}: PanelProps) {
  const Editor = usePanelEditor();
  const unregister = useRef<(() => void) | null>(null);
  const tabId = tab.id;
  const attach = useCallback(
    (handle: EditorHandle | null) => {
      unregister.current?.();
      unregister.current = handle ? registerEditor(tabId, handle) : null;
    },
    [tabId, registerEditor],
  );
  return (
    <div
      className={active ? 'document-editor-panel' : 'document-editor-panel is-inactive'}
      role="tabpanel"
      id={`panel-${tab.id}`}
      aria-labelledby={`tab-${tab.id}`}
      aria-hidden={active ? undefined : true}
    >
      <Suspense fallback={<div className="editor-loading" />}>
        <Editor
          ref={attach}
          initialViewState={tab.viewState}
          active={active}
          locale={locale}
          value={tab.content}
          mode={tab.mode}
          filePath={tab.path}
          documentId={tab.id}
          typewriter={preferences.typewriter}
          lineNumbers={preferences.lineNumbers}
          wordWrap={preferences.wordWrap}
          tabSize={preferences.tabSize}
          spellCheck={preferences.spellCheck}
          readOnly={!tab.documentEditable}
          aiEnabled={aiEnabled}
          onChange={(text) => report.onChange(tabId, text)}
          onModeChange={(mode) => report.onModeChange(tabId, mode)}
          onCursorLine={(line) => report.onCursorLine(tabId, line)}
          onViewportRange={(first, last) => report.onViewportRange(tabId, first, last)}
          onOpenMarkdown={report.onOpenMarkdown}
          onAiRequest={(selection) => report.onAiRequest(tabId, selection)}
        />
      </Suspense>
    </div>
  );
});

export function EditorPanels({ tabs, activeId, hidden, ...shared }: EditorPanelsProps) {
  return (
    <div className="document-editors" hidden={hidden}>
      {tabs.filter(hasEditorPanel).map((tab) => (
        <EditorPanel
          key={`${tab.id}:${tab.revision}`}
          tab={tab}
          active={tab.id === activeId}
          {...shared}
        />
      ))}
    </div>
  );
}
