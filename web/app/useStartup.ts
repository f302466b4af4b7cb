// The App's start-up, from mount to teardown: the themes and editor
// variables applied again, the user stylesheet's hooks for the editors, the
// document commands' host, and the start-up
// sequence (files handed over, session restore and backup, workspace
// folders, last file). Its session (the sequence's state and `startupDone`)
// is shared with the close flow.
import { useEffect, useRef, useState, type MutableRefObject } from 'react';
import { applyPlatformClass, scheduleIdle } from '../base';
import {
  applyEditorCssVars,
  getRestoreLastFile,
  getRestoreLastFolder,
  applyMarkdownTheme,
} from '../base/settings';
import { flushPendingEditorChanges, setEditorStylesheetHooks } from '../editor';
import { listDir, onOpenFile } from '../platform';
import { applyColorTheme, applyCustomCss, removeCustomCss } from '../settings';
import { preloadEditor, setWindowTitle } from '../shell';
import {
  answerUnavailableDraft,
  restoreSessionAtStartup,
  startSessionBackup,
  type SessionEntry,
} from '../workspace/session';
import { currentNavigationSeq, getLastFile, setDocumentAppHost } from '../workspace/documentIo';
import {
  setWorkspaceFolders,
  showWorkspaceRoots,
  storedWorkspaceFolders,
  useDocumentStore,
} from '../workspace';
import { appCommands } from './appCommands';
import { isAppClosing } from './closeMainWindow';
import { createDeferred, type Deferred } from './deferred';
import {
  createStartupState,
  runStartupSequence,
  tearDownStartup,
  type StartupState,
} from './startupSequence';
import { getStartupFile } from './startupFile';
import { checkWorkspaceRoots } from './workspaceRootCheck';

/** One mount's start-up: the sequence's state and the promise that settles at its end. */
export interface StartupSession {
  state: StartupState;
  done: Deferred;
}

export interface Startup {
  /** True from mount until the start-up sequence has ended. */
  startupPending: boolean;
  /** The current mount's session; null before the first mount effect ran. */
  session: MutableRefObject<StartupSession | null>;
}

/** Runs the start-up once per mount; `showError` shows its failures. */
export function useStartup(showError: (error: unknown) => void): Startup {
  const [startupPending, setStartupPending] = useState(true);
  const session = useRef<StartupSession | null>(null);
  const showErrorRef = useRef(showError);
  showErrorRef.current = showError;

  useEffect(() => {
    applyPlatformClass();
    applyColorTheme();
    applyMarkdownTheme();
    applyEditorCssVars();
    setEditorStylesheetHooks({
      apply: (root) => void applyCustomCss(root),
      remove: removeCustomCss,
    });

    const state = createStartupState();
    const done = createDeferred();
    let preloadFrame = 0;
    let cancelPreload = () => {};
    session.current = { state, done };
    setDocumentAppHost({
      setWindowTitle,
      isAppClosing,
      whenStartupDone: () => done.promise,
      sessionBackup: () => state.backup,
      flushEditorChanges: flushPendingEditorChanges,
    });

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
        showError: (error) => showErrorRef.current(error),
      },
      state,
      done,
      () => {
        setStartupPending(false);
        // Once the window shows what it opened with, the editor's code is
        // loaded in the background, so the first document opened later
        // does not wait for it.
        preloadFrame = requestAnimationFrame(() => {
          cancelPreload = scheduleIdle(() => void preloadEditor());
        });
      },
    );

    return () => {
      cancelAnimationFrame(preloadFrame);
      cancelPreload();
      tearDownStartup(state, done);
      answerUnavailableDraft('cancel');
      setDocumentAppHost(null);
      setEditorStylesheetHooks(null);
    };
  }, []);

  return { startupPending, session };
}
