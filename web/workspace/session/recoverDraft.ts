// Saving a draft from the session under a new path, with its images.
import {
  assetsDirName,
  copyAssetsForNewPath,
  findAssetReferences,
  replaceLinks,
  lastComponent,
  removeNewestFirst,
  type AssetCopyResult,
} from '../assets';
import { listDir, removePath, writeBinary } from '../../platform';
import { writeTextFileTracked, dirName, joinPath } from '..';
import { toDiskText } from '../../base';
import type { SessionEntry } from './types';

/** The extension of an image key: its last "." and the letters or digits after it, else ".png". */
function extensionOf(relPath: string): string {
  return /\.[A-Za-z0-9]+$/.exec(relPath)?.[0] ?? '.png';
}

/** Removes a folder this recovery created once it holds nothing; failures ignored. */
async function removeIfEmpty(folder: string): Promise<void> {
  try {
    if ((await listDir(folder)).length === 0) await removePath(folder);
  } catch {
    // Left in place: it holds nothing of the draft.
  }
}

/**
 * Writes a draft to `path` in UTF-8 without byte-order mark (in its
 * line-ending style) and answers the entry as saved there. Its pending images
 * that the text links are written into the new asset folder as
 * "recovered-" + UUID files and their links rewritten; images the text does
 * not link are dropped; the other linked asset files are copied from the
 * draft's old folder. On failure everything written is removed again, the
 * asset folder too when this created it.
 */
export async function recoverDraftToPath(entry: SessionEntry, path: string): Promise<SessionEntry> {
  const references = findAssetReferences(entry.content);
  const written: string[] = [];
  const links = new Map<string, string>();
  let copy: AssetCopyResult | null = null;
  const assetsDir = joinPath(dirName(path), assetsDirName);
  const hadAssetsDir = await listDir(assetsDir).then(
    () => true,
    () => false,
  );
  try {
    for (const image of entry.pendingImages) {
      const name = lastComponent(image.relPath).toLowerCase();
      const linking = references.filter((r) => r.fileName.toLowerCase() === name);
      if (linking.length === 0) continue;
      const relPath = `${assetsDirName}/recovered-${crypto.randomUUID()}${extensionOf(image.relPath)}`;
      const absPath = joinPath(dirName(path), relPath);
      await writeBinary(absPath, image.bytes);
      written.push(absPath);
      for (const reference of linking) links.set(reference.source, relPath);
    }
    const text = replaceLinks(entry.content, links);
    copy = await copyAssetsForNewPath(entry.path, path, text);
    const encoding = { name: 'UTF-8', bom: false };
    const lineEnding = entry.lineEnding === 'crlf' ? 'crlf' : 'lf';
    const fileIdentity = await writeTextFileTracked(
      path,
      toDiskText(copy.content, lineEnding),
      encoding,
    );
    const recovered: SessionEntry = {
      ...entry,
      path,
      content: copy.content,
      diskContent: copy.content,
      dirty: false,
      encoding,
      lineEnding,
      pendingImages: [],
      externalDocument: false,
      documentEditable: true,
    };
    if (fileIdentity === null) delete recovered.fileIdentity;
    else recovered.fileIdentity = fileIdentity;
    return recovered;
  } catch (error) {
    await copy?.rollback();
    await removeNewestFirst(written);
    if (!hadAssetsDir && written.length > 0) await removeIfEmpty(assetsDir);
    throw error;
  }
}
