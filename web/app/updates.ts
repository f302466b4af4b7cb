// Updates as the App runs them: the automatic checks (8 s after mount, then
// every 6 hours), the manual check behind Help › Check for Updates, and the
// installation behind the title bar's update control, which saves the
// open work, downloads and installs with visible progress and restarts.
//
// A manual check reports every outcome; an automatic one only shows the
// control (or logs its failure). A found update stays pending, and no
// further request is made, until it is installed.
//
// The App sets the automatic checks' schedule; the shell runs them and
// tells the page only when one finds an update, so that an idle window's
// check costs no page call (a call and its reply wake the script engines of
// both processes, which cost an idle window more than the check itself).
import { useCallback, useEffect, useRef, useState } from 'react';
import { translate, type Locale } from '../base/messages';
import { isMac, registerShellFeatures, errorMessage, type ToastKind } from '../base';
import {
  checkUpdate,
  messageDialog,
  onUpdateFound,
  restartApp,
  scheduleUpdateChecks,
  supportsInAppUpdate,
  type PendingUpdate,
} from '../platform';
import { type UpdateState, sameUpdateState, updatePercent } from '../shell';
import { saveAllBeforeRestart } from '../workspace/documentIo';

export { formatBytes, updatePercent } from '../shell';
export type { UpdatePhase, UpdateState } from '../shell';

export const firstCheckDelayMs = 8000;
export const checkIntervalMs = 360 * 60 * 1000;
export const checkTimeoutMs = 30000;

/** What the flow needs of the program; tests pass fakes. */
export interface UpdateServices {
  supportsInAppUpdate(): Promise<boolean>;
  check(timeoutMs: number): Promise<PendingUpdate | null>;
  /**
   * Has the shell run the automatic checks: the first after `firstDelayMs`
   * (none when null), then every `intervalMs` (none when null); replaces
   * the schedule set before.
   */
  scheduleChecks(
    firstDelayMs: number | null,
    intervalMs: number | null,
    timeoutMs: number,
  ): Promise<void>;
  /** Hears the updates the shell's automatic checks find; answers how to stop. */
  onUpdateFound(handler: (update: PendingUpdate) => void): Promise<() => void>;
  saveAllBeforeRestart(): Promise<boolean>;
  restart(): Promise<void>;
}

/** Where the flow reports: the control's state, messages and toasts. */
export interface UpdateHost {
  locale(): Locale;
  setState(state: UpdateState | null): void;
  /** A manual check's outcome (`showUpdateMessage`). */
  showMessage(text: string, kind: ToastKind): void;
  /** A toast of the installation. */
  toast(text: string, kind: ToastKind): void;
}

export interface UpdateFlow {
  checkForUpdates(manual: boolean): Promise<void>;
  /**
   * An automatic check found `update`: it becomes the pending update and
   * the control shows it, unless an installation runs.
   */
  updateFound(update: PendingUpdate): void;
  installUpdate(): Promise<void>;
}

export const programUpdateServices: UpdateServices = {
  supportsInAppUpdate,
  check: checkUpdate,
  scheduleChecks: scheduleUpdateChecks,
  onUpdateFound,
  saveAllBeforeRestart,
  restart: restartApp,
};

function available(version: string): UpdateState {
  return { phase: 'available', version, percent: 0, downloaded: 0, total: 0 };
}

/** The check and installation, mutually exclusive through two flags. */
export function createUpdateFlow(services: UpdateServices, host: UpdateHost): UpdateFlow {
  let pending: PendingUpdate | null = null;
  let checking = false;
  let installing = false;
  const t = (key: string, params?: Record<string, string | number>) =>
    translate(host.locale(), key, params);

  async function checkForUpdates(manual: boolean): Promise<void> {
    if (checking || installing) {
      if (manual) host.showMessage(t('update.inProgress'), 'info');
      return;
    }
    if (pending) {
      host.setState(available(pending.version));
      if (manual) host.showMessage(t('update.ready', { v: pending.version }), 'info');
      return;
    }
    checking = true;
    try {
      if (!(await services.supportsInAppUpdate())) {
        host.setState(null);
        if (manual) host.showMessage(t('update.unsupportedPackage'), 'info');
        return;
      }
      if (manual) host.setState({ phase: 'checking', percent: 0, downloaded: 0, total: 0 });
      const update = await services.check(checkTimeoutMs);
      if (!update) {
        host.setState(null);
        if (manual) host.showMessage(t('update.latest'), 'success');
        return;
      }
      pending = update;
      host.setState(available(update.version));
      if (manual) host.showMessage(t('update.ready', { v: update.version }), 'info');
    } catch (failure) {
      host.setState(null);
      if (manual) host.showMessage(errorMessage(failure), 'error');
      else console.error('Automatic update check failed', failure);
    } finally {
      checking = false;
    }
  }

  function updateFound(update: PendingUpdate): void {
    if (installing) return;
    pending = update;
    host.setState(available(update.version));
  }

  async function installUpdate(): Promise<void> {
    if (installing) {
      host.toast(t('update.inProgress'), 'info');
      return;
    }
    const update = pending;
    if (!update) {
      await checkForUpdates(true);
      return;
    }
    installing = true;
    let installed = false;
    try {
      if (!(await services.saveAllBeforeRestart())) return;
      let state: UpdateState = {
        phase: 'downloading',
        version: update.version,
        percent: 0,
        downloaded: 0,
        total: 0,
      };
      host.setState(state);
      await update.downloadAndInstall((event) => {
        if (event.event === 'Started') {
          state = { ...state, downloaded: 0, total: event.data.contentLength ?? 0, percent: 0 };
        } else if (event.event === 'Progress') {
          const downloaded = state.downloaded + event.data.chunkLength;
          state = {
            ...state,
            downloaded,
            percent: updatePercent(downloaded, state.total, state.percent),
          };
        } else {
          state = { ...state, phase: 'installing', percent: 100 };
        }
        host.setState(state);
      });
      installed = true;
      pending = null;
      host.setState({ ...state, phase: 'installing', percent: 100 });
      host.toast(t('update.installed'), 'success');
      // Documents edited during the download are saved now.
      if (!(await services.saveAllBeforeRestart())) {
        host.setState(null);
        return;
      }
      await services.restart();
    } catch (failure) {
      host.setState(installed ? null : available(update.version));
      host.toast(errorMessage(failure), 'error');
    } finally {
      installing = false;
    }
  }

  return { checkForUpdates, updateFound, installUpdate };
}

/**
 * Shows a manual check's outcome: on macOS a native message dialog titled
 * "Check for Updates" (a failure to show it becomes the error toast),
 * elsewhere a toast of that kind.
 */
export function showUpdateMessage(
  text: string,
  kind: ToastKind,
  locale: Locale,
  show: (message: string, kind: ToastKind) => void,
): void {
  if (!isMac) {
    show(text, kind);
    return;
  }
  messageDialog(text, {
    title: translate(locale, 'menu.checkUpdates'),
    kind: kind === 'error' ? 'error' : 'info',
    okLabel: translate(locale, 'dialog.ok'),
  }).catch((failure) => show(errorMessage(failure), 'error'));
}

export interface UpdatesApi {
  updateState: UpdateState | null;
  installUpdate(): void;
}

/**
 * The App's updates: registers the manual check as `checkUpdates` and has
 * the shell run the automatic ones. Their schedule is set again when the
 * language changes (the 6-hour period restarts, and so does the wait for
 * the first check while it has not come); the first check still runs only
 * once.
 *
 * A state the control already shows is not set again: the shell reports a
 * pending update again at every automatic check, a manual check that finds
 * nothing says "none" once more, and React runs a component again for an
 * equal state when it rendered since for another reason, which the App
 * always has by then (about 3 ms of script and compilation for nothing).
 */
export function useUpdates(
  locale: Locale,
  show: (message: string, kind: ToastKind) => void,
  services: UpdateServices = programUpdateServices,
): UpdatesApi {
  const [updateState, setUpdateState] = useState<UpdateState | null>(null);
  const latest = useRef({ locale, show });
  latest.current = { locale, show };
  const flow = useRef<UpdateFlow | null>(null);
  const shown = useRef<UpdateState | null>(null);
  if (flow.current === null) {
    flow.current = createUpdateFlow(services, {
      locale: () => latest.current.locale,
      setState: (state) => {
        if (sameUpdateState(shown.current, state)) return;
        shown.current = state;
        setUpdateState(state);
      },
      showMessage: (text, kind) =>
        showUpdateMessage(text, kind, latest.current.locale, latest.current.show),
      toast: (text, kind) => latest.current.show(text, kind),
    });
  }
  /** When the first automatic check is due, by the page's clock, once set. */
  const firstCheckDue = useRef<number | null>(null);

  useEffect(() => {
    registerShellFeatures({ checkUpdates: () => void flow.current?.checkForUpdates(true) });
    return () => registerShellFeatures({ checkUpdates: undefined });
  }, []);

  useEffect(() => {
    let stop: (() => void) | null = null;
    let ended = false;
    services
      .onUpdateFound((update) => flow.current?.updateFound(update))
      .then(
        (unlisten) => {
          if (ended) unlisten();
          else stop = unlisten;
        },
        (failure) => console.error('Automatic update checks cannot report', failure),
      );
    return () => {
      ended = true;
      stop?.();
    };
  }, [services]);

  useEffect(() => {
    const now = performance.now();
    const due = firstCheckDue.current;
    const firstDelay = due === null || now < due ? firstCheckDelayMs : null;
    if (firstDelay !== null) firstCheckDue.current = now + firstDelay;
    services
      .scheduleChecks(firstDelay, checkIntervalMs, checkTimeoutMs)
      .catch((failure) => console.error('Automatic update checks cannot run', failure));
    return () => {
      services.scheduleChecks(null, null, checkTimeoutMs).catch(() => {});
    };
  }, [locale, services]);

  const installUpdate = useCallback(() => void flow.current?.installUpdate(), []);
  return { updateState, installUpdate };
}
