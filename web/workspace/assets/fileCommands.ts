// The back-end file commands the asset code calls. Commands whose error
// codes the page maps go through `invokeCommand`; listing and removing pass
// the back end's text on unchanged.
import { invokeCommand } from '../../app/commands';
import { invoke } from '../../platform';

export interface DirEntry {
  name: string;
  path: string;
  is_dir: boolean;
}

export function listDir(path: string): Promise<DirEntry[]> {
  return invoke<DirEntry[]>('list_dir', { path });
}

/** The listing, or an empty list when the folder cannot be listed. */
export async function listDirOrEmpty(path: string): Promise<DirEntry[]> {
  try {
    return await listDir(path);
  } catch {
    return [];
  }
}

export async function removePath(path: string): Promise<void> {
  await invoke('remove_path', { path });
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

/** Creates a new file with the bytes; an existing file fails with "file_exists". */
export async function writeBinary(path: string, bytes: Uint8Array): Promise<void> {
  await invokeCommand('write_binary', { path, data: Array.from(bytes) });
}

export function createDir(parentDir: string, name: string): Promise<void> {
  return invokeCommand('create_dir', { parentDir, name });
}

/** How a copy treats a taken name: a free numbered name, replace it, or fail. */
export type CopyKind = 'free-name' | 'overwrite' | 'strict';

const copyCommands: Record<CopyKind, string> = {
  'free-name': 'copy_file_to_dir',
  overwrite: 'copy_file_to_dir_overwrite',
  strict: 'copy_file_to_dir_strict',
};

/** Copies a file into a folder; answers the new file's path. */
export function copyFileToDir(src: string, destDir: string, kind: CopyKind): Promise<string> {
  return invokeCommand<string>(copyCommands[kind], { src, destDir });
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

export interface TextFile {
  content: string;
  encoding: { name: string; bom: boolean };
  fileIdentity: string | null;
}

export function readText(path: string): Promise<TextFile> {
  return invokeCommand<TextFile>('read_text_file', { path });
}

/** Writes a document's text without the conflict check; answers its file identity. */
export function writeText(
  path: string,
  content: string,
  encoding: { name: string; bom: boolean },
): Promise<string | null> {
  return invokeCommand<string | null>('write_text_file', { path, content, encoding });
}
