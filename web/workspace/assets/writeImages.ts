// Writing a tab's pending images beside its document when it is saved, and
// what becomes of the written files when the save succeeds or fails.
import { dirName } from '..';
import { assetsFolderOf, lastComponent } from './assetLink';
import { findAssetReferences } from './assetReferences';
import { writeBinary } from '../../platform';
import { removeNewestFirst, restoreBinary } from './fileCommands';
import { pendingImagesOf, pendingImageUrl, removePendingImage } from './pendingImages';
import { findRemovedAsset, forgetRemovedAsset } from './removedAssets';
import { assetsDirName, type WrittenImage } from './types';

/**
 * Writes the owner's pending images that the text references into the
 * asset folder beside the document, and discards the ones it does not
 * reference. Asset files this page removed as orphaned and that the text
 * references again are written back as well (their records carry no URL).
 * When a write fails, every file written so far is removed (newest first)
 * and the write's error is thrown; the pending images stay.
 */
export async function writePendingImages(
  documentPath: string,
  text: string,
  owner = '',
): Promise<WrittenImage[]> {
  const references = findAssetReferences(text);
  const referenced = new Set(references.map((r) => r.fileName.toLowerCase()));
  const written: WrittenImage[] = [];
  try {
    for (const image of pendingImagesOf(owner)) {
      if (!referenced.has(lastComponent(image.relPath).toLowerCase())) {
        removePendingImage(image.relPath);
        continue;
      }
      const url = pendingImageUrl(image.relPath) ?? '';
      const absPath = (dirName(documentPath) + '/' + image.relPath).replace(/\\/g, '/');
      await writeBinary(absPath, image.bytes);
      written.push({ relPath: image.relPath, url, absPath });
    }
    await writeBackRemovedAssets(documentPath, references, written);
  } catch (error) {
    await removeWrittenImages(written);
    throw error;
  }
  return written;
}

async function writeBackRemovedAssets(
  documentPath: string,
  references: readonly { fileName: string }[],
  written: WrittenImage[],
): Promise<void> {
  const folder = assetsFolderOf(documentPath);
  const done = new Set(written.map((w) => lastComponent(w.relPath).toLowerCase()));
  for (const { fileName } of references) {
    if (done.has(fileName.toLowerCase())) continue;
    const kept = findRemovedAsset(folder, fileName);
    if (!kept) continue;
    done.add(kept.fileName.toLowerCase());
    const absPath = folder.replace(/\\/g, '/') + '/' + kept.fileName;
    if ((await restoreBinary(absPath, kept.bytes)) === 'exists') {
      forgetRemovedAsset(folder, kept.fileName);
      continue;
    }
    written.push({ relPath: assetsDirName + '/' + kept.fileName, url: '', absPath });
  }
}

/** Removes written files again, newest first, ignoring failures. */
export async function removeWrittenImages(records: readonly WrittenImage[]): Promise<void> {
  await removeNewestFirst(records.map((r) => r.absPath));
}

/**
 * After a successful save: each written pending image whose entry still has
 * the recorded URL leaves the table (its file now serves it); a written-back
 * removed file is forgotten.
 */
export function releaseWrittenImages(records: readonly WrittenImage[]): void {
  for (const record of records) {
    if (record.url === '') {
      forgetRemovedAsset(dirName(record.absPath), lastComponent(record.absPath));
    } else if (pendingImageUrl(record.relPath) === record.url) {
      removePendingImage(record.relPath);
    }
  }
}
