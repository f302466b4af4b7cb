// The root of the main window's page: the window chrome, the sidebar, the
// tabs with their editors or the welcome page, the status bar, the toast and
// the open dialogs. The App-wide wiring lives in one hook per concern: the
// start-up (useStartup), the close flow (useCloseFlow), the preference
// write-back (usePreferenceWriteBack), the native menu (useNativeMenu), the
// external-change triggers (useExternalChangeTriggers), what follows the
// active document (useActiveDocumentEffects), the dialogs with the editor's
// host (useAppDialogs), the window's shortcut keys (useWindowShortcuts),
// the settings and shortcuts dialogs (useSettingsDialog), the workspace
// folders and their watch (useWorkspaceFolders) and files dropped from
// other applications (useFileDrop); the App composes them around the
// command table (appCommands), refreshed on every render.
import './editorPreviewServices';
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { getLocale, translate, type Locale } from '../base/messages';
import {
  getSidebarVisible,
  storedSidebarTab,
  storeSidebarTab,
  type SidebarTab,
  getMarkdownTheme,
  setMarkdownTheme,
  type MarkdownThemeId,
} from '../base/settings';
import { registerExportPipeline, shellFeatures } from '../base';
import { focusKeptElsewhere } from '../base/ui';
import { exportHtml, exportPdf } from '../export';
import { writeClipboardText } from '../platform';
import { getColorTheme, type ColorTheme, useFollowSystemColorScheme } from '../settings';
import {
  activeHeadingIndex,
  DocumentAccessControl,
  EditorPanels,
  type EditorPreferences,
  type MenubarHandlers,
  type MenubarState,
  openSampleDocument,
  SidebarFrame,
  SidebarPanel,
  StatusBar,
  TabBar,
  TitleBar,
  UpdateButton,
  Toast,
  useDocumentStats,
  useToast,
  showsWelcome,
  WelcomePage,
  displayName,
  setWindowTitle,
} from '../shell';
import {
  clearLastFile,
  handleCloseFile,
  handleNewFile,
  handleReopenClosed,
  loadFile,
  openFile,
  raiseNavigationSeq,
  SaveChangesPrompt,
  saveAs,
  saveTab,
  useLastClosedDocument,
  onInterruptedSaves,
} from '../workspace/documentIo';
import { FilesPane, RecentPane, TreeQuestionHost } from '../workspace/tree';
import { handleExternalChange, ReloadDialogHost } from '../workspace/externalChanges';
import {
  registerTabEditor,
  requestTreeReveal,
  tabEditor,
  useDocumentStore,
  useHeadings,
  useRecentFiles,
} from '../workspace';
import { SearchDialogHost } from '../workspace/search';
import { UnavailableDraftDialog } from '../workspace/session';
import { appCommands, refreshAppCommands, type AppCommands } from './appCommands';
import { AiDialogHost } from './AiDialogHost';
import { AppDialogs } from './AppDialogs';
import { SettingsDialogHost } from './SettingsDialogHost';
import {
  handleToggleFocus,
  handleToggleTypewriter,
  runEditorAction,
  setDocumentEditable,
  setEditorMode,
  toggleEditorMode,
} from './editorCommands';
import { useActiveDocumentEffects } from './useActiveDocumentEffects';
import { useAiAssistant } from './useAiAssistant';
import { useAppDialogs } from './useAppDialogs';
import { useBackendSubscription } from './useBackendSubscription';
import { useCloseFlow } from './useCloseFlow';
import { useExternalChangeTriggers } from './useExternalChangeTriggers';
import { useFileDrop } from './useFileDrop';
import { useNativeMenu } from './useNativeMenu';
import { usePreferenceWriteBack } from './usePreferenceWriteBack';
import { useSettingsDialog } from './useSettingsDialog';
import { useUpdates } from './updates';
import { useStartup } from './useStartup';
import { useWindowShortcuts } from './useWindowShortcuts';
import { useWorkspaceFolders } from './useWorkspaceFolders';

function fileNameOf(path: string | null, locale: Locale): string {
  return path === null ? translate(locale, 'title.untitled') : displayName(path);
}

/** The export module, a chunk of its own, loaded when first needed. */
const loadExportModule = () => import('../export/markdownToHtml');

/** Opens find, with replace or without, seeded with the active editor's trimmed selection. */
function openFind(replace: boolean): void {
  const selection = tabEditor(useDocumentStore.getState().activeId)?.getSelectedText() ?? '';
  shellFeatures.openFind(replace, selection.trim());
}

export function App() {
  const toast = useToast();
  const [locale, setLocaleState] = useState<Locale>(getLocale);
  const [colorTheme, setColorThemeState] = useState<ColorTheme>(getColorTheme);
  useFollowSystemColorScheme(colorTheme);

  const tabs = useDocumentStore((state) => state.tabs);
  const activeId = useDocumentStore((state) => state.activeId);
  const focusMode = useDocumentStore((state) => state.focusMode);
  const typewriterMode = useDocumentStore((state) => state.typewriterMode);
  const activeTab = tabs.find((tab) => tab.id === activeId) ?? tabs[0];
  const canReopenClosed = useLastClosedDocument((state) => state.canReopenClosed);

  const [markdownTheme, setMarkdownThemeState] = useState<MarkdownThemeId>(getMarkdownTheme);
  const [sidebarVisible, setSidebarVisible] = useState(getSidebarVisible);
  const [sidebarTab, setSidebarTab] = useState<SidebarTab>(storedSidebarTab);
  const [cursorLine, setCursorLine] = useState(1);
  const [visibleRange, setVisibleRange] = useState({ first: 1, last: 1 });
  const preferences = usePreferenceWriteBack();
  const dialogs = useAppDialogs({ openFind, show: toast.show, showError: toast.showError });

  const recentFiles = useRecentFiles((state) => state.files);

  const selectMarkdownTheme = useCallback((id: MarkdownThemeId) => {
    setMarkdownThemeState(id);
    setMarkdownTheme(id);
  }, []);
  const toggleSidebar = useCallback(() => setSidebarVisible((visible) => !visible), []);

  const shortcuts = useWindowShortcuts(
    {
      openFind,
      toggleSidebar,
      openSettings: () => shellFeatures.openSettings(),
      editorZoom: preferences.editorZoom,
      setEditorZoom: preferences.set.editorZoom,
    },
    toast.showSuccess,
  );
  const updates = useUpdates(locale, toast.show);
  const ai = useAiAssistant();
  const settingsDialog = useSettingsDialog({
    locale,
    setLocaleState,
    colorTheme,
    setColorThemeState,
    markdownTheme,
    selectMarkdownTheme,
    preferences,
    sidebarVisible,
    setSidebarVisibleState: setSidebarVisible,
    setSidebarTabState: setSidebarTab,
    shortcuts,
    show: toast.show,
    aiConfig: ai.aiConfig,
    onAiConfig: ai.onAiConfig,
  });

  const handleSidebarTab = useCallback((tab: SidebarTab) => {
    if (useDocumentStore.getState().focusMode) useDocumentStore.getState().toggleFocusMode();
    setSidebarVisible(true);
    setSidebarTab(tab);
    storeSidebarTab(tab);
  }, []);

  // A search result opened: the tree shows it.
  const showInTree = useCallback(
    (path: string) => {
      handleSidebarTab('files');
      requestTreeReveal(path);
    },
    [handleSidebarTab],
  );

  const copyPath = useCallback(
    (path: string) => {
      writeClipboardText(path).then(
        () => toast.show(translate(locale, 'toast.pathCopied')),
        (error) => toast.showError(error),
      );
    },
    [locale, toast],
  );

  // The command table, refreshed on every render.
  const commands: AppCommands = {
    loadFile,
    openFile,
    saveTab,
    saveAs,
    exportHtml,
    exportPdf,
    handleExternalChange,
    handleToggleFocus,
    handleToggleTypewriter,
    handleCheckUpdates: () => shellFeatures.checkUpdates(),
    handleNewFile,
    handleCloseFile,
    handleReopenClosed,
    openFolder: () => shellFeatures.openFolder(),
    runEditorAction: (name) => runEditorAction(name, shellFeatures.openFind),
    toggleEditorMode,
    handleSidebarTab,
  };
  refreshAppCommands(commands);

  // Mount to teardown: the start-up, the triggers of external-change checks,
  // the native menu and the close flow.
  const { startupPending, session } = useStartup(toast.showError);
  useExternalChangeTriggers(toast.showError);
  useBackendSubscription(onInterruptedSaves, toast.showError);
  useWorkspaceFolders(handleSidebarTab, toast.showError);
  const fileDrag = useFileDrop(handleSidebarTab, toast.showError);
  useNativeMenu({ selectMarkdownTheme, openAbout: dialogs.openAbout, toggleSidebar, openFind });
  useCloseFlow(session, toast.showError);
  useEffect(() => {
    registerExportPipeline(loadExportModule);
    return () => registerExportPipeline(null);
  }, []);

  // Menubar handlers: one stable object that always reaches the current commands.
  const menuHandlers = useMemo<MenubarHandlers>(
    () => ({
      onNewFile: () => appCommands.handleNewFile(),
      onOpen: () => void appCommands.openFile(),
      onOpenFolder: () => appCommands.openFolder(),
      onOpenRecent: (path) => void appCommands.loadFile(path),
      onCloseFile: () => void appCommands.handleCloseFile(),
      onReopenClosed: () => appCommands.handleReopenClosed(),
      onSave: () => void appCommands.saveTab(),
      onSaveAs: () => void appCommands.saveAs(),
      onQuickOpen: () => shellFeatures.openQuickOpen(),
      onGlobalSearch: () => shellFeatures.openGlobalSearch(),
      onExportHtml: () => void appCommands.exportHtml(),
      onExportPdf: () => void appCommands.exportPdf(),
      onOpenSettings: () => shellFeatures.openSettings('general'),
      onOpenAppearanceSettings: () => shellFeatures.openSettings('appearance'),
      onSelectMarkdownTheme: selectMarkdownTheme,
      onEditorAction: (name) => appCommands.runEditorAction(name),
      onToggleSidebar: toggleSidebar,
      onSidebarTab: (tab) => appCommands.handleSidebarTab(tab),
      onSetEditorMode: setEditorMode,
      onToggleEditorMode: () => appCommands.toggleEditorMode(),
      onToggleFocus: () => appCommands.handleToggleFocus(),
      onToggleTypewriter: () => appCommands.handleToggleTypewriter(),
      onOpenShortcuts: () => shellFeatures.openShortcuts(),
      onOpenAbout: dialogs.openAbout,
      onCheckUpdates: () => appCommands.handleCheckUpdates(),
    }),
    [selectMarkdownTheme, toggleSidebar, dialogs.openAbout],
  );

  const menuState = useMemo<MenubarState>(
    () => ({
      sidebarVisible,
      sidebarTab,
      editorMode: activeTab.mode,
      documentEditable: activeTab.documentEditable,
      focusMode,
      typewriterMode,
      markdownTheme,
      recentFiles,
      canReopenClosed,
      shortcutMap: shortcuts.shortcutMap,
    }),
    [
      sidebarVisible,
      sidebarTab,
      activeTab.mode,
      activeTab.documentEditable,
      focusMode,
      typewriterMode,
      markdownTheme,
      recentFiles,
      canReopenClosed,
      shortcuts.shortcutMap,
    ],
  );

  const activePath = activeTab.path;
  useActiveDocumentEffects(activeId, activePath, locale, startupPending);

  // An external document shows its outline, so the person sees where they are.
  useEffect(() => {
    const tab = useDocumentStore.getState().getActive();
    if (!tab.externalDocument || tab.path === null || !getSidebarVisible()) return;
    if (useDocumentStore.getState().focusMode) useDocumentStore.getState().toggleFocusMode();
    setSidebarTab('outline');
    setSidebarVisible(true);
  }, [activeId, activePath]);

  // Statistics and the outline follow the active document's text.
  const stats = useDocumentStats(activeTab.content, locale);
  const headings = useHeadings(
    activeTab.content,
    sidebarVisible && !focusMode && sidebarTab === 'outline',
  );
  const activeHeading = useMemo(
    () => activeHeadingIndex(headings, cursorLine, visibleRange.first, visibleRange.last),
    [headings, cursorLine, visibleRange],
  );

  const welcome = showsWelcome(activeTab, startupPending);
  const wasWelcome = useRef(welcome);
  useEffect(() => {
    if (wasWelcome.current && !welcome) {
      requestAnimationFrame(() => {
        if (!focusKeptElsewhere())
          document.querySelector<HTMLElement>('.editor-host .cm-content')?.focus();
      });
    }
    wasWelcome.current = welcome;
  }, [welcome]);

  const { lineNumbers, wordWrap, tabSize, spellCheck } = preferences;
  const editorPreferences = useMemo<EditorPreferences>(
    () => ({ lineNumbers, wordWrap, tabSize, spellCheck, typewriter: typewriterMode }),
    [lineNumbers, wordWrap, tabSize, spellCheck, typewriterMode],
  );

  const onEditorChange = useCallback((tabId: string, text: string) => {
    const tab = useDocumentStore.getState().tabs.find((t) => t.id === tabId);
    if (tab?.documentEditable) useDocumentStore.getState().updateContent(tabId, text);
  }, []);
  const onEditorMode = useCallback((tabId: string, mode: 'preview' | 'source') => {
    useDocumentStore.getState().setMode(tabId, mode);
  }, []);
  const onCursorLine = useCallback((tabId: string, line: number) => {
    if (tabId === useDocumentStore.getState().activeId) setCursorLine(line);
  }, []);
  const onViewportRange = useCallback((tabId: string, first: number, last: number) => {
    if (tabId !== useDocumentStore.getState().activeId) return;
    setVisibleRange((range) =>
      range.first === first && range.last === last ? range : { first, last },
    );
  }, []);
  const onOpenMarkdown = useCallback((text: string, path: string | undefined) => {
    if (path) {
      void appCommands.loadFile(path, { external: true });
      return;
    }
    raiseNavigationSeq();
    clearLastFile();
    useDocumentStore.getState().newTab(text);
    setWindowTitle(null);
  }, []);

  const selectTab = useCallback(
    (id: string) => {
      raiseNavigationSeq();
      const store = useDocumentStore.getState();
      store.activateTab(id);
      const status = store.tabs.find((tab) => tab.id === id)?.externalStatus;
      if (status) {
        toast.showError(
          translate(
            getLocale(),
            status === 'conflict' ? 'error.externalConflict' : 'error.externalFileMissing',
          ),
        );
      }
    },
    // showError is a stable callback of the toast hook; the rest of `toast` is not used.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [toast.showError],
  );

  const jumpToLine = useCallback((line: number) => {
    tabEditor(useDocumentStore.getState().activeId)?.scrollToLine(line);
  }, []);

  const showAccessControl = !showsWelcome(activeTab, false);
  const appClass = ['app'];
  if (focusMode) appClass.push('focus-mode');
  if (typewriterMode) appClass.push('typewriter-mode');

  return (
    <div
      className={appClass.join(' ')}
      aria-busy={startupPending}
      data-file-drag={fileDrag.dragging ? 'true' : undefined}
    >
      <TitleBar
        locale={locale}
        fileName={fileNameOf(activeTab.path, locale)}
        dirty={activeTab.dirty}
        menuState={menuState}
        handlers={menuHandlers}
        updateControl={
          <UpdateButton
            locale={locale}
            state={updates.updateState}
            onInstall={updates.installUpdate}
          />
        }
      />
      <div className="app-body">
        {sidebarVisible && !focusMode ? (
          <SidebarFrame
            locale={locale}
            width={preferences.sidebarWidth}
            onWidthChange={preferences.set.sidebarWidth}
            onHide={() => setSidebarVisible(false)}
          >
            <SidebarPanel
              locale={locale}
              tab={sidebarTab}
              onTab={handleSidebarTab}
              headings={headings}
              activeHeading={activeHeading}
              onJump={jumpToLine}
              onOpenFolder={() => appCommands.openFolder()}
              filesPane={
                <FilesPane
                  locale={locale}
                  activePath={activeTab.path}
                  dropTarget={fileDrag.dropTarget}
                  onOpenFolder={() => appCommands.openFolder()}
                />
              }
              recentPane={<RecentPane locale={locale} activePath={activeTab.path} />}
            />
          </SidebarFrame>
        ) : null}
        <main className={showAccessControl ? 'main has-document-access-control' : 'main'}>
          {focusMode ? null : (
            <TabBar
              tabs={tabs}
              activeId={activeId}
              locale={locale}
              onSelect={selectTab}
              onClose={(id) => void appCommands.handleCloseFile(id)}
              onCloseMany={(ids) => void appCommands.handleCloseFile(ids)}
              onNew={() => appCommands.handleNewFile()}
              onCopyPath={copyPath}
            />
          )}
          {showAccessControl ? (
            <DocumentAccessControl
              locale={locale}
              editable={activeTab.documentEditable}
              onSetEditable={setDocumentEditable}
            />
          ) : null}
          {welcome ? (
            <WelcomePage
              locale={locale}
              recentFiles={recentFiles}
              onNew={() => appCommands.handleNewFile()}
              onOpen={() => void appCommands.openFile()}
              onOpenFolder={() => appCommands.openFolder()}
              onOpenSample={() => void openSampleDocument()}
              onOpenRecent={(path) => void appCommands.loadFile(path)}
              onOpenSettings={() => shellFeatures.openSettings()}
            />
          ) : null}
          <EditorPanels
            tabs={tabs}
            activeId={activeId}
            locale={locale}
            hidden={welcome}
            preferences={editorPreferences}
            aiEnabled={ai.aiConfig.enabled}
            onAiRequest={ai.onAiRequest}
            registerEditor={registerTabEditor}
            onChange={onEditorChange}
            onModeChange={onEditorMode}
            onCursorLine={onCursorLine}
            onViewportRange={onViewportRange}
            onOpenMarkdown={onOpenMarkdown}
          />
        </main>
      </div>
      {preferences.showStatusBar ? (
        <StatusBar
          locale={locale}
          mode={activeTab.mode}
          stats={stats}
          path={activeTab.path}
          dirty={activeTab.dirty}
          cursorLine={cursorLine}
          focusMode={focusMode}
          typewriterMode={typewriterMode}
          onCopyPath={copyPath}
        />
      ) : null}
      <Toast message={toast.message} kind={toast.toastKind} />
      <SaveChangesPrompt locale={locale} />
      <UnavailableDraftDialog locale={locale} />
      <ReloadDialogHost locale={locale} />
      <TreeQuestionHost locale={locale} />
      <SearchDialogHost
        locale={locale}
        onResultOpened={showInTree}
        openFolder={() => appCommands.openFolder()}
      />
      <AppDialogs locale={locale} dialogs={dialogs} />
      <SettingsDialogHost locale={locale} dialog={settingsDialog} />
      <AiDialogHost locale={locale} assistant={ai} />
    </div>
  );
}
