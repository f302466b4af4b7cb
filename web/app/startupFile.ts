// The file the program was started with, asked of the back end once per
// page (the back end answers it once; later calls would answer null).
import { getStartupFile as askStartupFile } from '../platform';

let startupFile: Promise<string | null> | null = null;

/**
 * The file the program was started with: every call returns the same
 * pending result, settled or not, rejected or not.
 */
export function getStartupFile(): Promise<string | null> {
  if (!startupFile) startupFile = askStartupFile();
  return startupFile;
}

/** Forgets the memoised start-up file; only for tests. */
export function resetStartupFileForTests(): void {
  startupFile = null;
}
