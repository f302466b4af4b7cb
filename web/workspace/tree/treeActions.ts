// What a workspace tree's menu, keys and rows can do to its entries, in
// one place, so the menu and the keys cannot drift apart.
import { emitToast, errorMessage } from '../../base';
import { revealItemsInDir, writeClipboardText } from '../../platform';
import { isSameOrInside } from '..';
import { treeDelete, treeOpen, treeRemoveRoot, treeTransfer } from './treeCommands';
import type { TreeEditing } from './useTreeEditing';
import type { TreeFolders } from './useTreeFolders';

export interface TreeClipboard {
  mode: 'cut' | 'copy';
  path: string;
}

/** An entry the menu or the keys act on. */
export interface TreeTarget {
  path: string;
  isDir: boolean;
}

export interface TreeActions {
  open(path: string): void;
  /** Expands or collapses a folder (not while filtering: every folder shows). */
  toggle(folder: string): void;
  startCreate(parent: string, kind: 'file' | 'folder'): void;
  startRename(target: TreeTarget): void;
  /** Deletes an entry after the user agrees (never the root). */
  remove(target: TreeTarget): void;
  /** Pastes the tree clipboard into `folder`. */
  paste(folder: string): void;
  setClipboard(mode: TreeClipboard['mode'], path: string): void;
  copyText(text: string): void;
  showInFileManager(path: string): void;
  refresh(): void;
  removeRoot(): void;
}

export interface TreeActionContext {
  root: string;
  filtering: boolean;
  selected: string | null;
  onSelect(path: string | null): void;
  clipboard: TreeClipboard | null;
  onClipboard(clipboard: TreeClipboard | null): void;
  folders: TreeFolders;
  editing: TreeEditing;
  /** Expands the way to `path`, selects it and scrolls it into view. */
  reveal(path: string): void;
}

function showError(error: unknown): void {
  emitToast(errorMessage(error), 'error');
}

/** The actions on one tree's entries; failures show as error toasts. */
export function treeActions(context: TreeActionContext): TreeActions {
  const { root, filtering, selected, onSelect, clipboard, onClipboard, folders, editing } = context;

  const paste = async (folder: string) => {
    if (!clipboard) return;
    try {
      const outcome = await treeTransfer(clipboard.path, folder, clipboard.mode);
      if (!outcome) return;
      if (clipboard.mode === 'cut') {
        if (selected !== null && selected === clipboard.path) onSelect(outcome.path);
        onClipboard(null);
      }
      folders.refresh();
      if (outcome.rename) {
        context.reveal(outcome.path);
        editing.startRename({ path: outcome.path, isDir: false });
      }
    } catch (error) {
      showError(error);
    }
  };

  const remove = async ({ path, isDir }: TreeTarget) => {
    if (path === root) return;
    if (!(await treeDelete(path, isDir))) return;
    folders.forget(path);
    if (selected !== null && isSameOrInside(selected, path)) onSelect(null);
  };

  return {
    open: treeOpen,
    toggle: (folder) => {
      if (!filtering) folders.toggle(folder);
    },
    startCreate: (parent, kind) => {
      if (!filtering) editing.startCreate(parent, kind);
    },
    startRename: editing.startRename,
    remove: (target) => void remove(target),
    paste: (folder) => void paste(folder),
    setClipboard: (mode, path) => onClipboard({ mode, path }),
    copyText: (text) => {
      writeClipboardText(text).catch(showError);
    },
    showInFileManager: (path) => {
      revealItemsInDir(path).catch(showError);
    },
    refresh: folders.refresh,
    removeRoot: () => treeRemoveRoot(root),
  };
}
