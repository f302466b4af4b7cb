// The two forms an asset-folder name takes in text: a link source that points
// into the folder (as people and other programs write it), and the strict
// key under which the page keeps a pending image.
import { dirName, isValidFileName, joinPath } from '..';
import { assetsDirName } from './types';

/** Percent-decodes a source; a source that does not decode is taken as written. */
export function decodeSource(source: string): string {
  try {
    return decodeURIComponent(source);
  } catch {
    return source;
  }
}

/**
 * The file name a link source names inside the asset folder, or null when
 * the source is no asset link. The source is trimmed, percent-decoded, read
 * with "/" for "\\" and without one leading "./"; it must then be exactly
 * the folder name (in any case) and one file name, so sub-folders and ".."
 * are refused.
 */
export function assetLinkFileName(source: string): string | null {
  let path = decodeSource(source.trim()).replace(/\\/g, '/');
  if (path.startsWith('./')) path = path.slice(2);
  const parts = path.split('/');
  if (parts.length !== 2) return null;
  const [folder, name] = parts;
  if (folder.toLowerCase() !== assetsDirName.toLowerCase()) return null;
  if (name === '' || name === '.' || name === '..') return null;
  return name;
}

/** Whether a folder or file name is the asset folder's (any case). */
export function isAssetsDirName(name: string): boolean {
  return name.toLowerCase() === assetsDirName.toLowerCase();
}

/**
 * Whether a pending-image key has the one form the page creates: the asset
 * folder's name, "/" and a plain, portable file name. Keys from outside the
 * page (a session file) must pass this, since a save writes the image at
 * the document's folder joined with its key.
 */
export function isPendingImageKey(key: string): boolean {
  const prefix = assetsDirName + '/';
  if (!key.startsWith(prefix)) return false;
  return isValidFileName(key.slice(prefix.length));
}

/** The last path component of a key or source ("/" or "\\" separated). */
export function lastComponent(path: string): string {
  const parts = path.split(/[\\/]/);
  return parts[parts.length - 1];
}

/** The asset folder beside a document. */
export function assetsFolderOf(documentPath: string): string {
  return joinPath(dirName(documentPath), assetsDirName);
}
