// Copying or moving a text document into another folder together with its
// images (the workspace tree's paste and drop), and deleting a document
// with the images only it used.
import { baseName, dirName, joinPath, writeTextFileTracked } from '..';
import { samePath } from '../../base';
import { copyAssetsToFolder } from './copyAssets';
import { readTextFile, removePath, type TextFileContent } from '../../platform';
import { copyFileToDir, type CopyKind } from './fileCommands';
import { removeOrphanedAssets } from './orphanedAssets';
import type { AssetCopyResult, TransferConflict, TransferMode } from './types';

function copyKindFor(conflict: TransferConflict): CopyKind {
  if (conflict === 'overwrite') return 'overwrite';
  if (conflict === 'rename') return 'free-name';
  return 'strict';
}

/** A folder path without trailing separators (a root keeps its own). */
function trimFolder(folder: string): string {
  const trimmed = folder.replace(/[\\/]+$/, '');
  return trimmed === '' ? folder : trimmed;
}

/**
 * Copies or moves a document into a folder with the asset files it links to
 * (copied under free names, links rewritten in the new file) and answers
 * the new path. A move into the document's own folder, or an overwriting
 * copy there, answers the source and does nothing. A taken name fails with
 * "file_exists" unless `conflict` is "overwrite" (replace it) or "rename"
 * (a free numbered name). On failure the copied assets, the new file (or
 * the overwritten file's old text) are put back before the error is thrown.
 * Afterwards images only the replaced file or the moved source used are
 * removed; failures of that clean-up are ignored.
 */
export async function transferDocument(
  source: string,
  targetFolder: string,
  mode: TransferMode,
  conflict?: TransferConflict,
): Promise<string> {
  return (await transferDocumentWithLinks(source, targetFolder, mode, conflict)).path;
}

/** What a transfer did: the new path, and the link rewrites made in the new file (old source → new). */
export interface TransferResult {
  path: string;
  replacements: Map<string, string>;
}

/**
 * `transferDocument` that also answers the link rewrites, so an open tab of
 * the moved document can take the same rewrites in its unsaved text.
 */
export async function transferDocumentWithLinks(
  source: string,
  targetFolder: string,
  mode: TransferMode,
  conflict?: TransferConflict,
): Promise<TransferResult> {
  const folder = trimFolder(targetFolder);
  const sameFolder = samePath(dirName(source), folder);
  if (sameFolder && (mode === 'move' || conflict === 'overwrite')) {
    return { path: source, replacements: new Map() };
  }

  const original = await readTextFile(source);
  let overwritten: TextFileContent | null = null;
  if (conflict === 'overwrite') {
    try {
      overwritten = await readTextFile(joinPath(folder, baseName(source)));
    } catch {
      overwritten = null;
    }
  }

  let newPath: string | null = null;
  let copy: AssetCopyResult | null = null;
  let written = original.content;
  try {
    newPath = await copyFileToDir(source, folder, copyKindFor(conflict));
    copy = await copyAssetsToFolder(source, folder, original.content);
    written = copy.content;
    if (written !== original.content)
      await writeTextFileTracked(newPath, written, original.encoding);
    if (mode === 'move' && !samePath(newPath, source)) await removePath(source);
  } catch (error) {
    await copy?.rollback();
    if (newPath !== null && !samePath(newPath, source)) await undoNewFile(newPath, overwritten);
    throw error;
  }

  if (overwritten !== null) {
    await removeOrphanedAssets(newPath, overwritten.content, written).catch(() => undefined);
  }
  if (mode === 'move' && !samePath(newPath, source)) {
    await removeOrphanedAssets(source, original.content, '', { leaving: true }).catch(
      () => undefined,
    );
  }
  return { path: newPath, replacements: copy.replacements };
}

/** Puts the replaced file's text back, or removes a new file; failures ignored. */
async function undoNewFile(newPath: string, overwritten: TextFileContent | null): Promise<void> {
  try {
    if (overwritten !== null)
      await writeTextFileTracked(newPath, overwritten.content, overwritten.encoding);
    else await removePath(newPath);
  } catch {
    // The operation's own error is what the user needs to see.
  }
}

/**
 * Deletes a document file and then the asset files that only it linked to
 * (that clean-up never fails the deletion). An unreadable document is
 * still deleted, without touching its images.
 */
export async function deleteDocument(path: string): Promise<void> {
  let text = '';
  try {
    text = (await readTextFile(path)).content;
  } catch {
    text = '';
  }
  await removePath(path);
  if (text !== '') {
    await removeOrphanedAssets(path, text, '', { leaving: true }).catch(() => undefined);
  }
}
