// The close flow of the main window: every close request is answered here,
// and the window goes only once every unsaved document has been saved or
// knowingly discarded, and the session backup holds what stays open.
import type { DocumentTab } from '../workspace';
import type { BackupController } from './startupSequence';

export type SaveAnswer = 'save' | 'discard' | 'cancel';

export interface CloseServices {
  isClosingTabs(): boolean;
  /** Reports the editors' held-back edits to the store before any tab is looked at. */
  flushEditorChanges(): void;
  flushSettings(): Promise<void>;
  /** Answers an open unavailable-draft question with "cancel". */
  cancelDraftQuestion(): void;
  startupDone(): Promise<void>;
  tabs(): readonly DocumentTab[];
  activateTab(id: string): void;
  saveTab(id: string): Promise<string | null>;
  /**
   * Puts a tab whose file changed on disk to the person ("File changed":
   * reload or keep) and resolves when they answered: true when the tab then
   * holds no unsaved changes.
   */
  askReloadChangedFile(id: string): Promise<boolean>;
  askSaveChanges(tab: DocumentTab): Promise<SaveAnswer>;
  closeTab(id: string): void;
  restoreLastFile(): boolean;
  backup(): BackupController | null;
  /** The text of "error.sessionBackupUnavailable" in the current language. */
  backupUnavailableText(): string;
  destroyWindow(): Promise<void>;
  showError(error: unknown): void;
}

let closing = false;

/** True while the close flow runs. */
export function isAppClosing(): boolean {
  return closing;
}

/**
 * Runs the close flow; ignored while it already runs or tabs are being
 * closed. Dirty tabs with a path are saved without asking; a failed save
 * activates the tab and keeps the window, except a save refused because
 * the file changed on disk ("conflict"): the person is asked to reload the
 * file or keep their text, and the flow goes on after a reload and keeps
 * the window when they keep their text. A dirty untitled tab is asked
 * about: Cancel keeps the window, Discard lets it go without keeping its
 * draft, Save saves it (with its dialog). When anything became unsaved
 * while the questions were open, the window stays. With "restore last
 * file" on and no session backup running, closing is refused with a
 * message; otherwise the backup is flushed and the window destroyed. Any
 * failure is shown and keeps the window.
 */
export async function closeMainWindow(services: CloseServices): Promise<void> {
  if (closing || services.isClosingTabs()) return;
  closing = true;
  try {
    services.flushEditorChanges();
    await services.flushSettings();
    services.cancelDraftQuestion();
    await services.startupDone();

    const discarded = new Map<string, string>();
    for (const { id } of services.tabs()) {
      const tab = services.tabs().find((t) => t.id === id);
      if (!tab || !tab.dirty) continue;
      if (tab.path !== null) {
        if ((await services.saveTab(tab.id)) !== null) continue;
        const failed = services.tabs().find((t) => t.id === id);
        if (failed?.externalStatus === 'conflict') {
          if (await services.askReloadChangedFile(id)) continue;
          return;
        }
        services.activateTab(tab.id);
        return;
      }
      services.activateTab(tab.id);
      const answer = await services.askSaveChanges(tab);
      if (answer === 'cancel') return;
      if (answer === 'discard') {
        const now = services.tabs().find((t) => t.id === id);
        discarded.set(id, now ? now.content : tab.content);
        continue;
      }
      if ((await services.saveTab(tab.id)) === null) return;
    }

    const changedMeanwhile = services
      .tabs()
      .some((tab) => tab.dirty && discarded.get(tab.id) !== tab.content);
    if (changedMeanwhile) return;

    for (const id of discarded.keys()) {
      if (services.tabs().some((tab) => tab.id === id)) services.closeTab(id);
    }

    const backup = services.backup();
    if (services.restoreLastFile() && backup === null) {
      throw new Error(services.backupUnavailableText());
    }
    await backup?.flush();
    await services.destroyWindow();
  } catch (error) {
    services.showError(error);
  } finally {
    closing = false;
  }
}
