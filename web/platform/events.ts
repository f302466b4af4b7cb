// The back end's events for the main window's page: a file handed over by a
// second launch, and changes under the watched files and folders (each
// payload a path string).
import { listen, type UnlistenFn } from './core';

export type PathHandler = (path: string) => void;

function subscribe(event: string, handler: PathHandler): Promise<UnlistenFn> {
  return listen<string>(event, (payload) => handler(payload));
}

/** A second launch handed over a file (sent only after the start-up query). */
export function onOpenFile(handler: PathHandler): Promise<UnlistenFn> {
  return subscribe('open-file', handler);
}

/** A watched open file changed on disk; the payload is the watched path. */
export function onFileChanged(handler: PathHandler): Promise<UnlistenFn> {
  return subscribe('file-changed', handler);
}

/** Something changed under a workspace root; the payload may be empty. */
export function onDirChanged(handler: PathHandler): Promise<UnlistenFn> {
  return subscribe('dir-changed', handler);
}

/** One save a crash interrupted, as start-up settled it. */
export interface InterruptedSave {
  /** The document; empty when its journal could not be read. */
  path: string;
  /** The previous version was written back over the document. */
  restored: boolean;
  /** Where the journal holding the previous version is kept, when it is. */
  journal: string | null;
  /**
   * The document was changed after the interrupted save (or is gone), so it
   * was left alone: the file holding the version from before that save.
   */
  previousVersion: string | null;
}

/**
 * Saves a crash interrupted, reported once at start-up as soon as the page
 * listens. Entries of another shape are dropped.
 */
export function onSaveInterrupted(
  handler: (saves: InterruptedSave[]) => void,
): Promise<UnlistenFn> {
  return listen<unknown>('save-interrupted', (payload) => {
    handler(Array.isArray(payload) ? payload.filter(isInterruptedSave) : []);
  });
}

function isInterruptedSave(value: unknown): value is InterruptedSave {
  if (typeof value !== 'object' || value === null) return false;
  const save = value as Record<string, unknown>;
  return (
    typeof save.path === 'string' &&
    typeof save.restored === 'boolean' &&
    (save.journal === null || typeof save.journal === 'string') &&
    (save.previousVersion === null || typeof save.previousVersion === 'string')
  );
}
