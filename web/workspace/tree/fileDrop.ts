// Files dropped on the window from another application: folders become
// workspace roots; of the files, the first document (".md", ".markdown",
// ".txt") is copied into the tree folder it was dropped on, or else opened
// as an external document. Other files are ignored; a path that cannot be
// examined is reported and skipped.
import { getLocale, translate } from '../../base/messages';
import { emitToast, errorMessage } from '../../base';
import { isDirectory } from '../../platform';
import { loadFile } from '../documentIo';
import { baseName, addWorkspaceRoots, requestTreeRename } from '..';
import { treeTransfer } from './treeCommands';
import { isTreeDocument } from './treeRows';

export type DroppedPath = { path: string; isDir: boolean } | { path: string; error: unknown };

export interface DropPlan {
  folders: string[];
  /** The document to import or open, if any. */
  file: string | null;
  failures: DroppedPath[];
}

/** What a drop does with the examined paths. */
export function planDrop(dropped: readonly DroppedPath[]): DropPlan {
  const plan: DropPlan = { folders: [], file: null, failures: [] };
  for (const entry of dropped) {
    if ('error' in entry) plan.failures.push(entry);
    else if (entry.isDir) plan.folders.push(entry.path);
    else if (plan.file === null && isTreeDocument(baseName(entry.path))) plan.file = entry.path;
  }
  return plan;
}

/**
 * Carries out a drop; `targetFolder` is the tree folder under the pointer,
 * or null elsewhere. `showFiles` makes the sidebar show the tree when roots
 * were added.
 */
export async function dropFiles(
  paths: readonly string[],
  targetFolder: string | null,
  showFiles: () => void,
): Promise<void> {
  const dropped = await Promise.all(
    paths.map(async (path): Promise<DroppedPath> => {
      try {
        return { path, isDir: await isDirectory(path) };
      } catch (error) {
        return { path, error };
      }
    }),
  );
  const plan = planDrop(dropped);
  for (const failure of plan.failures) {
    if ('error' in failure) emitToast(errorMessage(failure.error), 'error');
  }
  if (addWorkspaceRoots(plan.folders)) showFiles();
  if (plan.file === null) return;
  if (targetFolder === null) {
    await loadFile(plan.file, { external: true });
    return;
  }
  try {
    const outcome = await treeTransfer(plan.file, targetFolder, 'copy');
    if (!outcome) return;
    // The copy got another name (a free one, or "Rename" in the conflict question).
    const renamed = baseName(outcome.path) !== baseName(plan.file);
    const key = renamed ? 'toast.fileImportedRename' : 'toast.fileImported';
    emitToast(translate(getLocale(), key), 'success');
    if (renamed) requestTreeRename(outcome.path);
  } catch (error) {
    emitToast(errorMessage(error), 'error');
  }
}
