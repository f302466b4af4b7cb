// Thin wrappers of the back end's file commands. "Mapped" wrappers go
// through `invokeCommand`, so known error codes arrive as localized errors;
// the others pass the back end's error string on unchanged. The two text
// writes are counted as pending writes while they run.
import { invokeCommand } from '../../base/commands';
import { invoke } from '../../platform';
import { defaultEncoding, type TextEncoding } from '../documentTab';
import { fileCommandError } from './fileErrors';
import { trackPendingWrite } from './pendingWrites';

/** One entry of a folder listing; folders come first, then by lower-cased name. */
export interface DirEntry {
  name: string;
  path: string;
  is_dir: boolean;
}

/** The reply of `read_text_file`. */
export interface TextFileContent {
  content: string;
  encoding: TextEncoding;
  fileIdentity: string | null;
}

/**
 * Reads a document with its encoding and file identity. A missing file
 * rejects with `ExternalFileMissingError`; other known codes with their
 * localized message; anything else (an operating-system text) unchanged.
 */
export async function readTextFile(path: string): Promise<TextFileContent> {
  let reply: TextFileContent;
  try {
    reply = await invoke<TextFileContent>('read_text_file', { path });
  } catch (error) {
    throw fileCommandError(error);
  }
  return {
    content: reply.content,
    encoding: { name: reply.encoding.name, bom: reply.encoding.bom },
    fileIdentity: typeof reply.fileIdentity === 'string' ? reply.fileIdentity : null,
  };
}

/** The text of a document alone. */
export async function readTextContent(path: string): Promise<string> {
  return (await readTextFile(path)).content;
}

/** The current path of a renamed file with this identity in the old path's folder, or null. */
export function findRenamedFile(path: string, identity: string): Promise<string | null> {
  return invoke<string | null>('find_renamed_file', { path, identity });
}

/** Writes UTF-8 text through a temporary file (exports, new text files). */
export function writeFile(path: string, content: string): Promise<void> {
  return trackPendingWrite(path, content, () =>
    invoke<null>('write_file', { path, content }).then(() => undefined),
  );
}

/**
 * Saves a document in its encoding. With `expectedContent` the back end
 * refuses when the file is gone (`ExternalFileMissingError`) or holds other
 * text (`ExternalConflictError`); without it the file is written as it is.
 * Other known codes arrive localized. Resolves with the file identity or null.
 */
export function writeTextFile(
  path: string,
  content: string,
  encoding: TextEncoding = defaultEncoding,
  expectedContent?: string,
): Promise<string | null> {
  const args: Record<string, unknown> = {
    path,
    content,
    encoding: { name: encoding.name, bom: encoding.bom },
  };
  if (expectedContent !== undefined) args.expectedContent = expectedContent;
  return trackPendingWrite(path, content, async () => {
    try {
      const identity = await invoke<string | null>('write_text_file', args);
      return typeof identity === 'string' ? identity : null;
    } catch (error) {
      throw fileCommandError(error);
    }
  });
}

/** Creates a new binary file (fails with the localized "file exists" when it exists). */
export function writeBinary(path: string, data: Uint8Array | readonly number[]): Promise<void> {
  return invokeCommand<null>('write_binary', { path, data: Array.from(data) }).then(
    () => undefined,
  );
}

export function listDir(path: string): Promise<DirEntry[]> {
  return invoke<DirEntry[]>('list_dir', { path });
}

export function isDirectory(path: string): Promise<boolean> {
  return invoke<boolean>('is_directory', { path });
}

/** Replaces the set of watched document files. */
export function watchFile(paths: readonly string[]): Promise<void> {
  return invoke<null>('watch_file', { paths: [...paths] }).then(() => undefined);
}

export function unwatchFile(): Promise<void> {
  return invoke<null>('unwatch_file').then(() => undefined);
}

/** Replaces the set of watched workspace folders. */
export function watchDirs(paths: readonly string[]): Promise<void> {
  return invoke<null>('watch_dirs', { paths: [...paths] }).then(() => undefined);
}

export function unwatchDir(): Promise<void> {
  return invoke<null>('unwatch_dir').then(() => undefined);
}

/** Copies a file into a folder under a free name; resolves with the new path. */
export function copyFileToDir(src: string, destDir: string): Promise<string> {
  return invokeCommand<string>('copy_file_to_dir', { src, destDir });
}

/** Copies a file into a folder under its own name; fails when that name is taken. */
export function copyFileToDirStrict(src: string, destDir: string): Promise<string> {
  return invokeCommand<string>('copy_file_to_dir_strict', { src, destDir });
}

/** Copies a file into a folder, replacing a file of the same name. */
export function copyFileToDirOverwrite(src: string, destDir: string): Promise<string> {
  return invokeCommand<string>('copy_file_to_dir_overwrite', { src, destDir });
}

/** Moves a file into a folder under a free name; resolves with the new path. */
export function moveFileToDir(src: string, destDir: string): Promise<string> {
  return invokeCommand<string>('move_file_to_dir', { src, destDir });
}

export function createDir(parentDir: string, name: string): Promise<void> {
  return invokeCommand('create_dir', { parentDir, name }).then(() => undefined);
}

export function createFile(parentDir: string, name: string, content = ''): Promise<void> {
  return invokeCommand('create_file', { parentDir, name, content }).then(() => undefined);
}

export function renamePath(oldPath: string, newName: string): Promise<void> {
  return invokeCommand('rename_path', { oldPath, newName }).then(() => undefined);
}

/** Removes a file, or a folder with everything in it. */
export function removePath(path: string): Promise<void> {
  return invoke<null>('remove_path', { path }).then(() => undefined);
}

/** Shows files in the file manager; a single path is sent as a list of one. */
export function revealItemsInDir(paths: string | readonly string[]): Promise<void> {
  const list = typeof paths === 'string' ? [paths] : [...paths];
  return invoke<null>('plugin:opener|reveal_item_in_dir', { paths: list }).then(() => undefined);
}
