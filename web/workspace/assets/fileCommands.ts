// The file commands the asset code calls: the document side's wrappers, a
// few helpers over them, and the one write that tolerates an existing file.
import { invoke } from '../../platform';
import {
  copyFileToDir as copyFreeName,
  copyFileToDirOverwrite,
  copyFileToDirStrict,
  listDir,
  removePath,
} from '../documentIo/commands';

export {
  createDir,
  listDir,
  readTextFile,
  removePath,
  writeBinary,
  writeTextFile,
  type DirEntry,
  type TextFileContent,
} from '../documentIo/commands';

/** The listing, or an empty list when the folder cannot be listed. */
export async function listDirOrEmpty(path: string) {
  try {
    return await listDir(path);
  } catch {
    return [];
  }
}

/** Removes each path, newest (last) first, ignoring failures. */
export async function removeNewestFirst(paths: readonly string[]): Promise<void> {
  for (const path of paths.slice().reverse()) {
    try {
      await removePath(path);
    } catch {
      // Clean-up after a failure must not hide the failure itself.
    }
  }
}

/** How a copy treats a taken name: a free numbered name, replace it, or fail. */
export type CopyKind = 'free-name' | 'overwrite' | 'strict';

/** Copies a file into a folder; answers the new file's path. */
export function copyFileToDir(src: string, destDir: string, kind: CopyKind): Promise<string> {
  if (kind === 'overwrite') return copyFileToDirOverwrite(src, destDir);
  if (kind === 'strict') return copyFileToDirStrict(src, destDir);
  return copyFreeName(src, destDir);
}

/**
 * Writes a file back that this page removed earlier; "exists" when a file of
 * that name is there again (nothing is overwritten).
 */
export async function restoreBinary(
  path: string,
  bytes: Uint8Array,
): Promise<'written' | 'exists'> {
  try {
    await invoke('write_binary', { path, data: Array.from(bytes) });
    return 'written';
  } catch (error) {
    if (error === 'file_exists') return 'exists';
    throw error;
  }
}
