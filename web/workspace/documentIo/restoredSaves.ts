// Saves a crash interrupted: at start-up the back end gives each such
// document its previous version back (or, when it cannot, keeps the journal
// holding that version) and tells the page once, with the "save-interrupted"
// event, as soon as the page listens. The page shows one toast for all of
// them. The unsaved text itself is still in the session snapshot.
import { listen, type UnlistenFn } from '../../platform';
import { emitToast } from '../../shell';
import { baseName } from '../paths';
import { text } from './notify';

export const interruptedSavesEvent = 'save-interrupted';

/** One settled save, as the back end reports it. */
export interface InterruptedSave {
  /** The document; empty when its journal could not be read. */
  path: string;
  /** The previous version was written back over the document. */
  restored: boolean;
  /** Where the journal holding the previous version is kept, when it is. */
  journal: string | null;
}

function isInterruptedSave(value: unknown): value is InterruptedSave {
  if (typeof value !== 'object' || value === null) return false;
  const save = value as Record<string, unknown>;
  return (
    typeof save.path === 'string' &&
    typeof save.restored === 'boolean' &&
    (save.journal === null || typeof save.journal === 'string')
  );
}

/**
 * The toast text for the reported saves: one sentence naming every restored
 * document, one per kept journal (naming where it is); null when there is
 * nothing to tell.
 */
export function interruptedSavesMessage(saves: readonly InterruptedSave[]): string | null {
  const sentences: string[] = [];
  const restored = saves.filter((save) => save.restored).map((save) => baseName(save.path));
  if (restored.length > 0)
    sentences.push(text('toast.saveRestored', { name: restored.join(', ') }));
  for (const save of saves) {
    if (save.restored || save.journal === null) continue;
    const name = save.path === '' ? baseName(save.journal) : baseName(save.path);
    sentences.push(text('toast.saveJournalKept', { name, journal: save.journal }));
  }
  return sentences.length > 0 ? sentences.join('. ') : null;
}

/**
 * Listens for the report and shows it as a toast: an error toast when a
 * journal had to be kept, else an information toast. Payloads of another
 * shape are ignored.
 */
export function onInterruptedSaves(): Promise<UnlistenFn> {
  return listen<unknown>(interruptedSavesEvent, (payload) => {
    const saves = Array.isArray(payload) ? payload.filter(isInterruptedSave) : [];
    const message = interruptedSavesMessage(saves);
    if (message === null) return;
    emitToast(message, saves.some((save) => !save.restored) ? 'error' : 'info');
  });
}
