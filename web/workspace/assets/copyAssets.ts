// Carrying a document's images along when it gets a new folder (Save As,
// copy or move): the referenced asset files are copied into the new asset
// folder under free names and the links are rewritten to those names.
import { baseName, dirName, joinPath } from '..';
import { samePath } from '../../base';
import { findAssetReferences, replaceLinks } from './assetReferences';
import { createDir, listDir, removePath, type DirEntry } from '../../platform';
import { copyFileToDir, listDirOrEmpty, removeNewestFirst } from './fileCommands';
import { assetsDirName, type AssetCopyResult } from './types';

const nothingToUndo = async (): Promise<void> => {};

function unchanged(text: string): AssetCopyResult {
  return { content: text, replacements: new Map(), rollback: nothingToUndo };
}

/** A link source naming a file in the asset folder, safe in any link form. */
export function assetLinkFor(fileName: string): string {
  return `${assetsDirName}/${encodeURIComponent(fileName).replace(/\(/g, '%28').replace(/\)/g, '%29')}`;
}

/** The listed file a reference names: an exact name wins over one differing only in case. */
function findSourceFile(files: readonly DirEntry[], fileName: string): DirEntry | undefined {
  const exact = files.find((f) => f.name === fileName);
  if (exact) return exact;
  const lower = fileName.toLowerCase();
  return files.find((f) => f.name.toLowerCase() === lower);
}

/**
 * Copies the asset files a text references from the asset folder beside
 * `oldPath` into the one inside `targetFolder`, and returns the text with
 * the copied links rewritten. Nothing is copied when there is no old path,
 * no reference, the same asset folder (`samePath`), or an empty or
 * unlistable source folder; a reference whose file is missing stays as it
 * is. On failure everything created is removed again before the error is
 * thrown; the returned rollback does the same later.
 */
export async function copyAssetsToFolder(
  oldPath: string | null,
  targetFolder: string,
  text: string,
): Promise<AssetCopyResult> {
  if (oldPath === null) return unchanged(text);
  const sourceDir = joinPath(dirName(oldPath), assetsDirName);
  const targetDir = joinPath(targetFolder, assetsDirName);
  const references = findAssetReferences(text);
  if (references.length === 0 || samePath(sourceDir, targetDir)) return unchanged(text);
  const sourceFiles = (await listDirOrEmpty(sourceDir)).filter((entry) => !entry.is_dir);
  if (sourceFiles.length === 0) return unchanged(text);

  const copied: string[] = [];
  let createdDir = false;
  const rollback = async (): Promise<void> => {
    await removeNewestFirst(copied);
    if (!createdDir) return;
    try {
      if ((await listDir(targetDir)).length === 0) await removePath(targetDir);
    } catch {
      // The folder stays; it never held anything of the user's.
    }
  };

  const replacements = new Map<string, string>();
  try {
    try {
      await listDir(targetDir);
    } catch {
      await createDir(dirName(targetDir), baseName(targetDir));
      createdDir = true;
    }
    const finalNames = new Map<string, string>();
    for (const reference of references) {
      const file = findSourceFile(sourceFiles, reference.fileName);
      if (!file) continue;
      let finalName = finalNames.get(file.name);
      if (finalName === undefined) {
        const newPath = await copyFileToDir(file.path, targetDir, 'free-name');
        copied.push(newPath);
        finalName = baseName(newPath);
        finalNames.set(file.name, finalName);
      }
      replacements.set(reference.source, assetLinkFor(finalName));
    }
  } catch (error) {
    await rollback();
    throw error;
  }
  return { content: replaceLinks(text, replacements), replacements, rollback };
}

/**
 * `copyAssetsToFolder` for a document that gets the path `newPath`; an
 * untitled document (no old path) copies nothing.
 */
export function copyAssetsForNewPath(
  oldPath: string | null,
  newPath: string,
  text: string,
): Promise<AssetCopyResult> {
  return copyAssetsToFolder(oldPath, dirName(newPath), text);
}
