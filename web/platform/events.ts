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
