// Saves a crash interrupted: at start-up the back end gives each such
// document its previous version back (or, when it cannot, keeps the journal
// holding that version; or, when the document was changed since, leaves it
// alone and keeps that version in a file of its own) and tells the page once, with the "save-interrupted"
// event, as soon as the page listens. The page shows one toast for all of
// them. The unsaved text itself is still in the session snapshot.
import { emitToast } from '../../base';
import { onSaveInterrupted, type InterruptedSave, type UnlistenFn } from '../../platform';
import { baseName } from '..';
import { text } from './notify';

/**
 * The toast text for the reported saves: one sentence naming every restored
 * document, one per kept journal or previous version (naming where it is);
 * null when there is nothing to tell.
 */
export function interruptedSavesMessage(saves: readonly InterruptedSave[]): string | null {
  const sentences: string[] = [];
  const restored = saves.filter((save) => save.restored).map((save) => baseName(save.path));
  if (restored.length > 0)
    sentences.push(text('toast.saveRestored', { name: restored.join(', ') }));
  for (const save of saves) {
    if (save.restored) continue;
    if (save.previousVersion !== null) {
      sentences.push(
        text('toast.savePreviousVersionKept', {
          name: baseName(save.path),
          file: save.previousVersion,
        }),
      );
      continue;
    }
    if (save.journal === null) continue;
    const name = save.path === '' ? baseName(save.journal) : baseName(save.path);
    sentences.push(text('toast.saveJournalKept', { name, journal: save.journal }));
  }
  return sentences.length > 0 ? sentences.join('. ') : null;
}

/**
 * Listens for the report and shows it as a toast: an error toast when a
 * journal had to be kept, else an information toast. Entries of another
 * shape are ignored.
 */
export function onInterruptedSaves(): Promise<UnlistenFn> {
  return onSaveInterrupted((saves) => {
    const message = interruptedSavesMessage(saves);
    if (message === null) return;
    emitToast(message, saves.some((save) => !save.restored) ? 'error' : 'info');
  });
}
