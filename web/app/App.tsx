// The root of the main window's page: the window chrome, the sidebar, the
// tabs with their editors or the welcome page, the status bar, the toast and
// the open dialogs, and the App-wide wiring: the command table, the start-up
// sequence, the close flow, the native-menu dispatch and the effects that
// keep settings, watches and the window title in step with the App's state.
import { lazy, Suspense, useCallback, useEffect, useMemo, useRef, useState } from 'react';
import {
  registerTablePicker,
  setConfirmHandler,
  setEditorHost,
  type ImageChoice,
  type LinkChoice,
} from '../editor/bridges';
import { flushPendingEditorChanges } from '../editor/core/pendingReports';
import { getCurrentWindow, readClipboardText, writeClipboardText } from '../platform';
import { applyColorTheme, getColorTheme } from '../settings/colorTheme';
import {
  applyMarkdownTheme,
  getMarkdownTheme,
  isMarkdownThemeId,
  setMarkdownTheme,
  type MarkdownThemeId,
} from '../settings/markdownThemes';
import { useFollowSystemColorScheme } from '../settings/useFollowSystemColorScheme';
import { activeHeadingIndex } from '../shell/activeHeading';
import { DocumentAccessControl } from '../shell/DocumentAccessControl';
import { useDocumentStats } from '../shell/useDocumentStats';
import { EditorPanels, type EditorPreferences } from '../shell/EditorPanels';
import type { MenubarHandlers, MenubarState } from '../shell/menubarModel';
import { openSampleDocument } from '../shell/sampleDocument';
import { SidebarFrame } from '../shell/SidebarFrame';
import { SidebarPanel } from '../shell/SidebarPanel';
import { StatusBar } from '../shell/StatusBar';
import { TabBar } from '../shell/TabBar';
import { TitleBar } from '../shell/TitleBar';
import { Toast } from '../shell/Toast';
import { useToast } from '../shell/useToast';
import { showsWelcome } from '../shell/welcome';
import { WelcomePage } from '../shell/WelcomePage';
import { displayName, setWindowTitle } from '../shell/windowTitle';
import { ConfirmDialog } from '../workspace/ConfirmDialog';
import {
  answerUnavailableDraft,
  askSaveChanges,
  clearLastFile,
  currentNavigationSeq,
  getLastFile,
  handleCloseFile,
  handleExternalChange,
  handleNewFile,
  handleReopenClosed,
  isClosingTabs,
  listDir,
  loadFile,
  openFile,
  raiseNavigationSeq,
  ReloadDialogHost,
  restoreSessionAtStartup,
  SaveChangesPrompt,
  saveAs,
  saveTab,
  setDocumentAppHost,
  setWorkspaceFolders,
  showActiveTabStatus,
  showWorkspaceRoots,
  startExternalChangeWatch,
  startSessionBackup,
  storedWorkspaceFolders,
  storeLastFile,
  UnavailableDraftDialog,
  useDocumentStore,
  useHeadings,
  useLastClosedDocument,
  type SessionEntry,
} from '../workspace';
import { onInterruptedSaves } from '../workspace/documentIo/restoredSaves';
import { pickImageFile } from '../workspace/fileDialogs';
import { dirName, relativePath } from '../workspace/paths';
import { appCommands, refreshAppCommands, type AppCommands } from './appCommands';
import { closeMainWindow, isAppClosing } from './closeMainWindow';
import { getStartupFile, onFileChanged, onOpenFile } from './commands';
import { createDeferred } from './deferred';
import {
  handleToggleFocus,
  handleToggleTypewriter,
  runEditorAction,
  setDocumentEditable,
  setEditorMode,
  toggleEditorMode,
  toggleFullscreen,
} from './editorCommands';
import { registerTabEditor, tabEditor } from './editorRegistry';
import { exportHtml, exportPdf } from './exportCommands';
import { getLocale, translate, type Locale } from './messages';
import { handleNativeMenu, nativeMenuEvent, pastePlainIntoField } from './nativeMenu';
import { applyPlatformClass } from './platform';
import {
  applyEditorCssVars,
  flushSettings,
  getConfirmDelete,
  getConfirmDiscard,
  getEditorWidthPreset,
  getEditorZoom,
  getExternalOpenReadOnly,
  getFocusMaxWidth,
  getFontFamily,
  getFontSize,
  getLineHeight,
  getLineNumbers,
  getMonoFontFamily,
  getRecentFilesLimit,
  getRestoreLastFile,
  getRestoreLastFolder,
  getShowStatusBar,
  getSidebarVisible,
  getSidebarWidth,
  getSpellCheck,
  getTabSize,
  getTypewriterPadding,
  getWordWrap,
  setConfirmDelete,
  setConfirmDiscard,
  setEditorWidthPreset,
  setEditorZoom,
  setExternalOpenReadOnly,
  setFocusMaxWidth,
  setFontFamily,
  setFontSize,
  setLineHeight,
  setLineNumbers,
  setMonoFontFamily,
  setRecentFilesLimit,
  setRestoreLastFile,
  setRestoreLastFolder,
  setShowStatusBar,
  setSidebarWidth,
  setSpellCheck,
  setTabSize,
  setTypewriterPadding,
  setWordWrap,
  type SidebarTab,
} from './settings';
import { shellFeatures } from './shellFeatures';
import { storedSidebarTab, storeSidebarTab } from './sidebarTabSetting';
import { createStartupState, runStartupSequence, tearDownStartup } from './startupSequence';
import { usePreferenceState } from './usePreferenceState';
import { checkWorkspaceRoots } from './workspaceRootCheck';

const LinkInsertDialog = lazy(() =>
  import('../editor/dialogs').then((module) => ({ default: module.LinkInsertDialog })),
);
const ImageInsertDialog = lazy(() =>
  import('../editor/dialogs').then((module) => ({ default: module.ImageInsertDialog })),
);
const TableSizePicker = lazy(() =>
  import('../editor/dialogs').then((module) => ({ default: module.TableSizePicker })),
);
const AboutDialog = lazy(() =>
  import('../shell/AboutDialog').then((module) => ({ default: module.AboutDialog })),
);

/** Bursts of "file-changed" cause one re-check this long after the last event. */
const fileChangedDelayMs = 120;

interface Pending<T> {
  resolve(value: T | undefined): void;
}
interface LinkRequest extends Pending<LinkChoice> {
  defaultText: string;
}
interface ImageRequest extends Pending<ImageChoice> {
  defaultAlt: string;
  defaultPath: string;
}
interface ConfirmRequest {
  message: string;
  resolve(confirmed: boolean): void;
}

function fileNameOf(path: string | null, locale: Locale): string {
  return path === null ? translate(locale, 'title.untitled') : displayName(path);
}

export function App() {
  const toast = useToast();
  const [locale] = useState<Locale>(getLocale);
  const [colorTheme] = useState(getColorTheme);
  useFollowSystemColorScheme(colorTheme);

  const tabs = useDocumentStore((state) => state.tabs);
  const activeId = useDocumentStore((state) => state.activeId);
  const focusMode = useDocumentStore((state) => state.focusMode);
  const typewriterMode = useDocumentStore((state) => state.typewriterMode);
  const activeTab = tabs.find((tab) => tab.id === activeId) ?? tabs[0];
  const canReopenClosed = useLastClosedDocument((state) => state.canReopenClosed);

  const [startupPending, setStartupPending] = useState(true);
  const startupPendingRef = useRef(true);
  startupPendingRef.current = startupPending;
  const [markdownTheme, setMarkdownThemeState] = useState<MarkdownThemeId>(getMarkdownTheme);
  const [sidebarVisible, setSidebarVisible] = useState(getSidebarVisible);
  const [sidebarTab, setSidebarTab] = useState<SidebarTab>(storedSidebarTab);
  const [cursorLine, setCursorLine] = useState(1);
  const [visibleRange, setVisibleRange] = useState({ first: 1, last: 1 });
  const [aboutOpen, setAboutOpen] = useState(false);
  const [linkRequest, setLinkRequest] = useState<LinkRequest | null>(null);
  const [imageRequest, setImageRequest] = useState<ImageRequest | null>(null);
  const [tablePickerOpen, setTablePickerOpen] = useState(false);
  const [confirmRequest, setConfirmRequest] = useState<ConfirmRequest | null>(null);

  // Preferences kept in the App's state and written back (normalised) at start and on change.
  const applyCss = applyEditorCssVars;
  usePreferenceState(getFontSize, setFontSize, applyCss);
  usePreferenceState(getLineHeight, setLineHeight, applyCss);
  usePreferenceState(getEditorWidthPreset, setEditorWidthPreset, applyCss);
  usePreferenceState(getFocusMaxWidth, setFocusMaxWidth, applyCss);
  usePreferenceState(getTypewriterPadding, setTypewriterPadding, applyCss);
  usePreferenceState(getFontFamily, setFontFamily, applyCss);
  usePreferenceState(getMonoFontFamily, setMonoFontFamily, applyCss);
  usePreferenceState(getEditorZoom, setEditorZoom, applyCss);
  // Trimming the stored recent list to a new limit comes with the recent-files list.
  usePreferenceState(getRecentFilesLimit, setRecentFilesLimit);
  usePreferenceState(getRestoreLastFolder, setRestoreLastFolder);
  usePreferenceState(getRestoreLastFile, setRestoreLastFile);
  usePreferenceState(getConfirmDiscard, setConfirmDiscard);
  usePreferenceState(getConfirmDelete, setConfirmDelete);
  const [sidebarWidth, setSidebarWidthState] = usePreferenceState(getSidebarWidth, setSidebarWidth);
  const [lineNumbers] = usePreferenceState(getLineNumbers, setLineNumbers);
  const [wordWrap] = usePreferenceState(getWordWrap, setWordWrap);
  const [tabSize] = usePreferenceState(getTabSize, setTabSize);
  const [spellCheck] = usePreferenceState(getSpellCheck, setSpellCheck);
  const [showStatusBar] = usePreferenceState(getShowStatusBar, setShowStatusBar);
  usePreferenceState(getExternalOpenReadOnly, setExternalOpenReadOnly);

  // Recent files arrive with the workspace's recent list; until then there are none.
  const recentFiles: readonly string[] = useMemo(() => [], []);

  const selectMarkdownTheme = useCallback((id: MarkdownThemeId) => {
    setMarkdownThemeState(id);
    setMarkdownTheme(id);
  }, []);

  const handleSidebarTab = useCallback((tab: SidebarTab) => {
    if (useDocumentStore.getState().focusMode) useDocumentStore.getState().toggleFocusMode();
    setSidebarVisible(true);
    setSidebarTab(tab);
    storeSidebarTab(tab);
  }, []);

  const copyPath = useCallback(
    (path: string) => {
      writeClipboardText(path).then(
        () => toast.show(translate(locale, 'toast.pathCopied')),
        (error) => toast.showError(error),
      );
    },
    [locale, toast],
  );

  const openFind = (replace: boolean) => {
    const selection = tabEditor(useDocumentStore.getState().activeId)?.getSelectedText() ?? '';
    shellFeatures.openFind(replace, selection.trim());
  };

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
      onToggleSidebar: () => setSidebarVisible((visible) => !visible),
      onSidebarTab: (tab) => appCommands.handleSidebarTab(tab),
      onSetEditorMode: setEditorMode,
      onToggleEditorMode: () => appCommands.toggleEditorMode(),
      onToggleFocus: () => appCommands.handleToggleFocus(),
      onToggleTypewriter: () => appCommands.handleToggleTypewriter(),
      onOpenShortcuts: () => shellFeatures.openShortcuts(),
      onOpenAbout: () => setAboutOpen(true),
      onCheckUpdates: () => appCommands.handleCheckUpdates(),
    }),
    [selectMarkdownTheme],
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
    ],
  );

  // Start-up sequence, event subscriptions, native menu and close flow: mount to teardown.
  useEffect(() => {
    applyPlatformClass();
    applyColorTheme();
    applyMarkdownTheme();
    applyEditorCssVars();

    const state = createStartupState();
    const done = createDeferred();
    const appWindow = getCurrentWindow();
    setDocumentAppHost({
      setWindowTitle,
      isAppClosing,
      whenStartupDone: () => done.promise,
      sessionBackup: () => state.backup,
      flushEditorChanges: flushPendingEditorChanges,
    });

    let fileChangedTimer: ReturnType<typeof setTimeout> | null = null;
    const unlisteners: (() => void)[] = [];
    const keep = (pending: Promise<() => void>) => {
      pending.then(
        (unlisten) => {
          if (state.tornDown) unlisten();
          else unlisteners.push(unlisten);
        },
        (error) => toast.showError(error),
      );
    };
    keep(onInterruptedSaves());
    keep(
      onFileChanged(() => {
        if (fileChangedTimer !== null) clearTimeout(fileChangedTimer);
        fileChangedTimer = setTimeout(() => {
          fileChangedTimer = null;
          if (!state.tornDown) void appCommands.handleExternalChange();
        }, fileChangedDelayMs);
      }),
    );

    const onNativeMenu = (event: Event) => {
      const id = (event as CustomEvent<unknown>).detail;
      if (typeof id !== 'string') return;
      handleNativeMenu(id, {
        runEditorAction: (name) => appCommands.runEditorAction(name),
        selectMarkdownTheme,
        isMarkdownThemeId: (value): value is MarkdownThemeId => isMarkdownThemeId(value),
        newFile: () => appCommands.handleNewFile(),
        openFile: () => void appCommands.openFile(),
        openFolder: () => appCommands.openFolder(),
        quickOpen: () => shellFeatures.openQuickOpen(),
        closeFile: () => void appCommands.handleCloseFile(),
        reopenClosed: () => appCommands.handleReopenClosed(),
        save: () => void appCommands.saveTab(),
        saveAs: () => void appCommands.saveAs(),
        exportHtml: () => void appCommands.exportHtml(),
        exportPdf: () => void appCommands.exportPdf(),
        openSettings: (category) => shellFeatures.openSettings(category),
        openAbout: () => setAboutOpen(true),
        openShortcuts: () => shellFeatures.openShortcuts(),
        checkUpdates: () => appCommands.handleCheckUpdates(),
        globalSearch: () => shellFeatures.openGlobalSearch(),
        find: (replace) => {
          const editor = tabEditor(useDocumentStore.getState().activeId);
          shellFeatures.openFind(replace, (editor?.getSelectedText() ?? '').trim());
        },
        toggleSidebar: () => setSidebarVisible((visible) => !visible),
        toggleEditorMode: () => appCommands.toggleEditorMode(),
        toggleFocus: () => appCommands.handleToggleFocus(),
        toggleTypewriter: () => appCommands.handleToggleTypewriter(),
        toggleFullscreen: () => void toggleFullscreen(),
        sidebarTab: (tab) => appCommands.handleSidebarTab(tab),
        pastePlainIntoField: (field) => void pastePlainIntoField(field, readClipboardText),
      });
    };
    window.addEventListener(nativeMenuEvent, onNativeMenu);

    keep(
      appWindow.onCloseRequested(() => {
        void closeMainWindow({
          isClosingTabs,
          flushEditorChanges: flushPendingEditorChanges,
          flushSettings,
          cancelDraftQuestion: () => answerUnavailableDraft('cancel'),
          startupDone: () => done.promise,
          tabs: () => useDocumentStore.getState().tabs,
          activateTab: (id) => useDocumentStore.getState().activateTab(id),
          saveTab: (id) => appCommands.saveTab(id),
          askSaveChanges,
          closeTab: (id) => useDocumentStore.getState().closeTab(id),
          restoreLastFile: getRestoreLastFile,
          backup: () => state.backup,
          backupUnavailableText: () => translate(getLocale(), 'error.sessionBackupUnavailable'),
          destroyWindow: () => appWindow.destroy(),
          showError: (error) => toast.showError(error),
        });
      }),
    );

    const stopExternalWatch = startExternalChangeWatch();

    void runStartupSequence(
      {
        subscribeOpenFile: onOpenFile,
        getStartupFile,
        loadFile: (path, options) => appCommands.loadFile(path, options),
        restoreLastFile: getRestoreLastFile,
        restoreLastFolder: getRestoreLastFolder,
        restoreSession: (startupPath, isTornDown, unchanged) =>
          restoreSessionAtStartup({ startupPath, isCancelled: isTornDown, unchanged }),
        startBackup: (deferred) =>
          startSessionBackup(getRestoreLastFile, () => deferred as SessionEntry[]),
        checkWorkspaceRoots: () =>
          checkWorkspaceRoots({
            storedFolders: storedWorkspaceFolders,
            listDir,
            showRoots: showWorkspaceRoots,
            storeFolders: setWorkspaceFolders,
            isCancelled: () => state.tornDown,
          }),
        navigationSeq: currentNavigationSeq,
        activeTabHasPath: () => useDocumentStore.getState().getActive().path !== null,
        lastFile: getLastFile,
        showError: (error) => toast.showError(error),
      },
      state,
      done,
      () => setStartupPending(false),
    );

    return () => {
      tearDownStartup(state, done);
      answerUnavailableDraft('cancel');
      if (fileChangedTimer !== null) clearTimeout(fileChangedTimer);
      for (const unlisten of unlisteners) unlisten();
      window.removeEventListener(nativeMenuEvent, onNativeMenu);
      stopExternalWatch();
      setDocumentAppHost(null);
    };
    // Runs once: everything inside reaches the current state through the command table.
  }, []);

  // The editor's services: dialogs, find, links, notices.
  useEffect(() => {
    setEditorHost({
      pickLink: (defaultText) =>
        new Promise<LinkChoice | undefined>((resolve) => setLinkRequest({ defaultText, resolve })),
      pickImage: (defaultAlt, defaultPath = '') =>
        new Promise<ImageChoice | undefined>((resolve) =>
          setImageRequest({ defaultAlt, defaultPath, resolve }),
        ),
      requestSearch: (replace) => openFindRef.current(replace),
      openDocumentLink: (path, anchor) => void appCommands.loadFile(path, { linkAnchor: anchor }),
      showError: (error) => toast.showError(error),
      showMessage: (message) => toast.show(message),
    });
    setConfirmHandler(
      (message) => new Promise<boolean>((resolve) => setConfirmRequest({ message, resolve })),
    );
    registerTablePicker(() => setTablePickerOpen(true));
    return () => {
      setEditorHost(null);
      setConfirmHandler(null);
      registerTablePicker(null);
    };
  }, [toast.show, toast.showError]);
  const openFindRef = useRef(openFind);
  openFindRef.current = openFind;

  // The active document: window title, last file, external status, a re-check.
  const activePath = activeTab.path;
  useEffect(() => {
    setWindowTitle(activePath);
    const tab = useDocumentStore.getState().getActive();
    if (tab.path !== null) {
      if (!tab.externalDocument && !tab.sampleDocument) storeLastFile(tab.path);
    } else if (!startupPendingRef.current) {
      // The blank window of a start must not forget the file that start is about to reopen.
      clearLastFile();
    }
    showActiveTabStatus();
    void appCommands.handleExternalChange();
  }, [activeId, activePath, locale]);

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
  const headings = useHeadings(activeTab.content);
  const activeHeading = useMemo(
    () => activeHeadingIndex(headings, cursorLine, visibleRange.first, visibleRange.last),
    [headings, cursorLine, visibleRange],
  );

  const welcome = showsWelcome(activeTab, startupPending);
  const wasWelcome = useRef(welcome);
  useEffect(() => {
    if (wasWelcome.current && !welcome) {
      requestAnimationFrame(() =>
        document.querySelector<HTMLElement>('.editor-host .cm-content')?.focus(),
      );
    }
    wasWelcome.current = welcome;
  }, [welcome]);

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
    [toast.showError],
  );

  const jumpToLine = useCallback((line: number) => {
    tabEditor(useDocumentStore.getState().activeId)?.scrollToLine(line);
  }, []);

  const showAccessControl = !showsWelcome(activeTab, false);
  const appClass = ['app'];
  if (focusMode) appClass.push('focus-mode');
  if (typewriterMode) appClass.push('typewriter-mode');

  const resolveLink = (choice: LinkChoice | undefined) => {
    linkRequest?.resolve(choice);
    setLinkRequest(null);
  };
  const resolveImage = (choice: ImageChoice | undefined) => {
    imageRequest?.resolve(choice);
    setImageRequest(null);
  };
  const resolveConfirm = (confirmed: boolean) => {
    confirmRequest?.resolve(confirmed);
    setConfirmRequest(null);
  };

  return (
    <div className={appClass.join(' ')} aria-busy={startupPending}>
      <TitleBar
        locale={locale}
        fileName={fileNameOf(activeTab.path, locale)}
        dirty={activeTab.dirty}
        menuState={menuState}
        handlers={menuHandlers}
      />
      <div className="app-body">
        {sidebarVisible && !focusMode ? (
          <SidebarFrame
            locale={locale}
            width={sidebarWidth}
            onWidthChange={setSidebarWidthState}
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
            aiEnabled={false}
            registerEditor={registerTabEditor}
            onChange={onEditorChange}
            onModeChange={onEditorMode}
            onCursorLine={onCursorLine}
            onViewportRange={onViewportRange}
            onOpenMarkdown={onOpenMarkdown}
          />
        </main>
      </div>
      {showStatusBar ? (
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
      {confirmRequest ? (
        <ConfirmDialog
          locale={locale}
          message={confirmRequest.message}
          onConfirm={() => resolveConfirm(true)}
          onCancel={() => resolveConfirm(false)}
        />
      ) : null}
      <Suspense fallback={null}>
        {aboutOpen ? <AboutDialog locale={locale} onClose={() => setAboutOpen(false)} /> : null}
        {linkRequest ? (
          <LinkInsertDialog
            locale={locale}
            defaultText={linkRequest.defaultText}
            onConfirm={(text, url) => resolveLink({ text, url })}
            onCancel={() => resolveLink(undefined)}
          />
        ) : null}
        {imageRequest ? (
          <ImageInsertDialog
            locale={locale}
            defaultAlt={imageRequest.defaultAlt}
            defaultPath={imageRequest.defaultPath}
            onBrowse={async () => {
              const chosen = await pickImageFile();
              if (chosen === null) return null;
              const docPath = useDocumentStore.getState().getActive().path;
              return docPath === null ? chosen : relativePath(dirName(docPath), chosen);
            }}
            onConfirm={(alt, path) => resolveImage({ alt, path })}
            onCancel={() => resolveImage(undefined)}
          />
        ) : null}
        {tablePickerOpen ? (
          <TableSizePicker
            locale={locale}
            open
            onSelect={(rows, cols) => {
              setTablePickerOpen(false);
              tabEditor(useDocumentStore.getState().activeId)?.insertTable(rows, cols);
            }}
            onCancel={() => setTablePickerOpen(false)}
          />
        ) : null}
      </Suspense>
    </div>
  );
}
