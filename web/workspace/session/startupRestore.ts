// The start-up use of the session: load and restore the snapshot, then tell
// the person what happened to drafts and unreadable files.
import { getLocale, translate } from '../../base/messages';
import { emitToast, errorMessage } from '../../base';
import { askUnavailableDraft } from './draftQuestion';
import { loadSessionSnapshot } from './loadSnapshot';
import { restoreSession } from './restoreSession';
import type { DraftDecision, RestoreResult, SessionEntry } from './types';

export interface StartupRestoreOptions {
  /** The last file the program was started with, or null. */
  startupPath: string | null;
  /** True once the App is torn down. */
  isCancelled: () => boolean;
  /** True while no user action changed the shown document since the start-up files opened. */
  unchanged: () => boolean;
  /** Defaults to `askUnavailableDraft`. */
  askDraft?: (entry: SessionEntry) => Promise<DraftDecision>;
}

/** The toasts after a restore: one per recovered draft and per unreadable file. */
export function showRestoreToasts(result: RestoreResult): void {
  const locale = getLocale();
  for (const path of result.recoveredPaths) {
    emitToast(translate(locale, 'toast.sessionDraftSaved', { path }), 'info');
  }
  for (const path of result.unavailablePaths) {
    emitToast(translate(locale, 'toast.sessionFileUnavailable', { path }), 'info');
  }
}

/**
 * Loads the snapshot and restores it, showing the toasts; answers the
 * restore result, or null when there was no snapshot or the step failed
 * (its failure, and any entry left out as invalid, is shown as an error
 * toast). The App starts the backup afterwards with `deferredTabs`.
 */
export async function restoreSessionAtStartup(
  options: StartupRestoreOptions,
): Promise<RestoreResult | null> {
  try {
    const snapshot = await loadSessionSnapshot((message) => emitToast(message, 'error'));
    if (snapshot === null || options.isCancelled()) return null;
    const result = await restoreSession(
      snapshot,
      options.startupPath,
      options.isCancelled,
      options.askDraft ?? askUnavailableDraft,
      options.unchanged,
    );
    if (!options.isCancelled()) showRestoreToasts(result);
    return result;
  } catch (error) {
    emitToast(errorMessage(error), 'error');
    return null;
  }
}
