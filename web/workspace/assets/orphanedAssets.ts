// Removing asset files that a document stopped referencing, unless something
// else still links to them: another document in the folder (on disk) or any
// open tab's text, saved or not.
import { useDocumentStore, dirName } from '..';
import { samePath } from '../../base';
import { assetsFolderOf } from './assetLink';
import { findAssetReferences } from './assetReferences';
import { listDir, readTextFile, removePath, type DirEntry } from '../../platform';
import { listDirOrEmpty } from './fileCommands';
import { readAssetBytes, rememberRemovedAsset } from './removedAssets';

const documentFile = /\.(?:md|markdown|txt)$/i;

function referencedNames(text: string): Set<string> {
  return new Set(findAssetReferences(text).map((r) => r.fileName.toLowerCase()));
}

/** The listed file of a name: an exact match wins over one differing only in case. */
function findListed(files: readonly DirEntry[], name: string): DirEntry | undefined {
  const exact = files.find((f) => f.name === name);
  if (exact) return exact;
  const lower = name.toLowerCase();
  return files.find((f) => f.name.toLowerCase() === lower);
}

/**
 * Lower-cased names the open tabs of documents in the same folder link to
 * (their current text, saved or not); the tab of `excluded` is left out.
 */
function namesOpenTabsLinkTo(documentPath: string, excluded: string | null): Set<string> {
  const folder = dirName(documentPath);
  const names = new Set<string>();
  for (const tab of useDocumentStore.getState().tabs) {
    if (tab.path === null || !samePath(dirName(tab.path), folder)) continue;
    if (excluded !== null && samePath(tab.path, excluded)) continue;
    for (const name of referencedNames(tab.content)) names.add(name);
  }
  return names;
}

/**
 * Lower-cased names the other text documents of the folder reference on
 * disk, or null when one of them (or the folder) cannot be read: then
 * nothing may be removed.
 */
async function namesNeighboursLinkTo(documentPath: string): Promise<Set<string> | null> {
  let entries: DirEntry[];
  try {
    entries = await listDir(dirName(documentPath));
  } catch {
    return null;
  }
  const names = new Set<string>();
  for (const entry of entries) {
    if (entry.is_dir || !documentFile.test(entry.name) || samePath(entry.path, documentPath)) {
      continue;
    }
    try {
      for (const name of referencedNames((await readTextFile(entry.path)).content)) names.add(name);
    } catch {
      return null;
    }
  }
  return names;
}

export interface OrphanOptions {
  /**
   * The document is going away from its folder (moved or deleted): its own
   * open tab does not hold its images there.
   */
  leaving?: boolean;
}

/**
 * Removes the asset files the old text referenced and the new text does not
 * (names compared ignoring case), keeping every file that another document
 * of the folder or an open tab still links to; an unreadable neighbour keeps
 * them all. Each removed file's bytes are remembered, so a later save whose
 * text links it again writes it back. The asset folder goes when this
 * emptied it. The first removal failure is thrown after the others ran.
 */
export async function removeOrphanedAssets(
  documentPath: string,
  oldText: string,
  newText: string,
  options: OrphanOptions = {},
): Promise<void> {
  const remaining = referencedNames(newText);
  const candidates = new Map<string, string>();
  for (const { fileName } of findAssetReferences(oldText)) {
    const lower = fileName.toLowerCase();
    if (!remaining.has(lower) && !candidates.has(lower)) candidates.set(lower, fileName);
  }
  if (candidates.size === 0) return;

  const folder = assetsFolderOf(documentPath);
  const before = await listDirOrEmpty(folder);
  const files = before.filter((entry) => !entry.is_dir);
  const open = namesOpenTabsLinkTo(documentPath, options.leaving ? documentPath : null);
  let neighbours: Set<string> | null | undefined;

  let failure: unknown = null;
  for (const [lower, fileName] of candidates) {
    const file = findListed(files, fileName);
    if (!file || open.has(lower)) continue;
    if (neighbours === undefined) neighbours = await namesNeighboursLinkTo(documentPath);
    if (neighbours === null) return;
    if (neighbours.has(lower)) continue;
    // A link that comes back later (undo) must find its image again.
    const bytes = await readAssetBytes(file.path);
    if (bytes === null) continue;
    // Re-check: a tab may have linked it again while the neighbours were read.
    if (namesOpenTabsLinkTo(documentPath, options.leaving ? documentPath : null).has(lower))
      continue;
    rememberRemovedAsset(folder, file.name, bytes);
    try {
      await removePath(file.path);
    } catch (error) {
      failure ??= error;
    }
  }

  if (before.length > 0) {
    try {
      // remove_path takes a folder with its contents: only a folder seen empty goes.
      if ((await listDir(folder)).length === 0) await removePath(folder);
    } catch (error) {
      failure ??= error;
    }
  }
  if (failure !== null) throw failure;
}
