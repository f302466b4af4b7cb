// The keys a focused workspace tree takes for its selected row. The tree
// keeps the keyboard focus when a click opens a document, so these keys
// never reach the document.
import { isMac } from '../../base';
import { dirName } from '..';
import type { TreeActions, TreeTarget } from './treeActions';

export type TreeKey = Pick<
  KeyboardEvent,
  'key' | 'code' | 'altKey' | 'ctrlKey' | 'metaKey' | 'shiftKey'
>;

/**
 * Runs what `key` does to the selected row `target` (null when no row is
 * selected: only F5, refreshing, works then) and says whether the tree took
 * the key. The root cannot be renamed or deleted. Cut and copy take
 * documents only, as in the menu; on a folder the key still belongs to the
 * tree and does nothing.
 */
export function runTreeKey(
  key: TreeKey,
  target: (TreeTarget & { isRoot: boolean }) | null,
  actions: TreeActions,
): boolean {
  if (key.key === 'F5') {
    actions.refresh();
    return true;
  }
  if (!target) return false;
  const { path, isDir, isRoot } = target;
  const mod = key.ctrlKey || key.metaKey;
  const letter = key.key.toLowerCase();
  const plainMod = mod && !key.altKey && !key.shiftKey;
  const folder = isDir ? path : dirName(path);
  if (key.key === 'Enter') {
    if (isDir) actions.toggle(path);
    else actions.open(path);
  } else if (key.key === 'F2' && !isRoot) {
    actions.startRename({ path, isDir });
  } else if ((key.key === 'Delete' || (isMac && key.key === 'Backspace')) && !isRoot) {
    actions.remove({ path, isDir });
  } else if (key.altKey && !mod && key.code === 'KeyN') {
    actions.startCreate(folder, key.shiftKey ? 'folder' : 'file');
  } else if (plainMod && letter === 'v') {
    actions.paste(folder);
  } else if (plainMod && (letter === 'x' || letter === 'c')) {
    if (!isDir) actions.setClipboard(letter === 'x' ? 'cut' : 'copy', path);
  } else {
    return false;
  }
  return true;
}
