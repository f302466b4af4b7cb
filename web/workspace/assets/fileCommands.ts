// The file helpers the asset code builds on the platform's commands: a
// listing that tolerates a missing folder, a clean-up that ignores
// failures, one copy by kind, and the one write that tolerates an existing
// file.
import {
  copyFileToDir as copyFreeName,
  copyFileToDirOverwrite,
  copyFileToDirStrict,
  isCommandError,
  listDir,
  removePath,
  writeBinary,
} from '../../platform';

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
    await writeBinary(path, bytes);
    return 'written';
  } catch (error) {
    if (isCommandError(error, 'file_exists')) return 'exists';
    throw error;
  }
}
