// The App's start-up sequence: the files handed over by the command line or
// a second launch, the session restore and backup, the workspace folders at
// idle time, and the last file when nothing else was opened.
import type { LoadOptions } from './appCommands';
import type { Deferred } from './deferred';

/** What a restore left in the backup without a tab. */
export interface StartupRestoreResult {
  deferredTabs: unknown[];
}

/** The running session backup, as far as the App uses it. */
export interface BackupController {
  flush(): Promise<void>;
  stop(): void;
}

/** The services the sequence uses; the App passes the real ones, tests stand-ins. */
export interface StartupServices {
  subscribeOpenFile(handler: (path: string) => void): Promise<() => void>;
  getStartupFile(): Promise<string | null>;
  loadFile(path: string, options: LoadOptions): Promise<boolean>;
  restoreLastFile(): boolean;
  restoreLastFolder(): boolean;
  /**
   * Loads and restores the session snapshot (showing its own toasts and
   * failures); null when there was none or the step failed.
   */
  restoreSession(
    startupPath: string | null,
    isTornDown: () => boolean,
    unchanged: () => boolean,
  ): Promise<StartupRestoreResult | null>;
  startBackup(deferredTabs: unknown[]): BackupController;
  /** Schedules the workspace-root check at idle time; returns its cancel function. */
  checkWorkspaceRoots(): () => void;
  navigationSeq(): number;
  activeTabHasPath(): boolean;
  lastFile(): string | null;
  showError(error: unknown): void;
}

/** The sequence's state, shared with the App's teardown and close flow. */
export interface StartupState {
  tornDown: boolean;
  /** False until the start-up file has been answered: "open-file" paths wait in the queue. */
  ready: boolean;
  queue: string[];
  backup: BackupController | null;
  unsubscribeOpenFile: (() => void) | null;
  cancelRootCheck: (() => void) | null;
}

export function createStartupState(): StartupState {
  return {
    tornDown: false,
    ready: false,
    queue: [],
    backup: null,
    unsubscribeOpenFile: null,
    cancelRootCheck: null,
  };
}

/**
 * Runs the sequence once. `done` settles once the backup runs (or at the
 * end, whatever happened); `onEnd` is called at the end unless the App was
 * torn down meanwhile. Every step stops quietly when it finds the App torn
 * down after a wait. A failure of the "open-file" subscription or of the
 * start-up file query is shown and ends the sequence without a backup.
 */
export async function runStartupSequence(
  services: StartupServices,
  state: StartupState,
  done: Deferred,
  onEnd: () => void,
): Promise<void> {
  try {
    await runSteps(services, state, done);
  } finally {
    done.settle();
    if (!state.tornDown) {
      state.ready = true;
      onEnd();
    }
  }
}

async function runSteps(
  services: StartupServices,
  state: StartupState,
  done: Deferred,
): Promise<void> {
  let startupList: string[];
  try {
    const unsubscribe = await services.subscribeOpenFile((path) => {
      if (state.tornDown) return;
      if (!state.ready) state.queue.push(path);
      else void services.loadFile(path, { external: true });
    });
    if (state.tornDown) {
      unsubscribe();
      return;
    }
    state.unsubscribeOpenFile = unsubscribe;
    const startupFile = await services.getStartupFile();
    if (state.tornDown) return;
    startupList = [...(startupFile === null ? [] : [startupFile]), ...state.queue];
    state.queue = [];
    state.ready = true;
  } catch (error) {
    if (!state.tornDown) services.showError(error);
    return;
  }

  await Promise.all(startupList.map((path) => services.loadFile(path, { external: true })));
  if (state.tornDown) return;

  const seqAtRestore = services.navigationSeq();
  const unchanged = () => services.navigationSeq() === seqAtRestore;
  let restored: StartupRestoreResult | null = null;
  if (services.restoreLastFile()) {
    const startupPath = startupList.length > 0 ? startupList[startupList.length - 1] : null;
    restored = await services.restoreSession(startupPath, () => state.tornDown, unchanged);
    if (state.tornDown) return;
  }

  state.backup = services.startBackup(restored?.deferredTabs ?? []);
  done.settle();

  if (services.restoreLastFolder()) state.cancelRootCheck = services.checkWorkspaceRoots();

  if (
    startupList.length === 0 &&
    restored === null &&
    unchanged() &&
    !services.activeTabHasPath() &&
    services.restoreLastFile()
  ) {
    const lastFile = services.lastFile();
    if (lastFile !== null) await services.loadFile(lastFile, { restore: true });
  }
}

/**
 * The App's teardown of the sequence: nothing more happens, the backup
 * stops, the pending root check is withdrawn and "open-file" unsubscribed.
 */
export function tearDownStartup(state: StartupState, done: Deferred): void {
  state.tornDown = true;
  done.settle();
  state.backup?.stop();
  state.cancelRootCheck?.();
  state.cancelRootCheck = null;
  state.unsubscribeOpenFile?.();
  state.unsubscribeOpenFile = null;
}
