// The items of a workspace tree's context menu: a document's, a folder's
// and the root's (a folder's, with removing the folder from the workspace).
import { isMac } from '../../base';
import { menuSeparator, type ContextMenuItem } from '../../base/ui';
import { dirName, relativePath } from '..';
import type { TreeActions, TreeTarget } from './treeActions';

function shortcut(mac: string, other: string): string {
  return isMac ? mac : other;
}

export interface TreeMenuContext {
  root: string;
  /** Whether the tree clipboard holds something to paste. */
  canPaste: boolean;
  t(key: string): string;
}

/** The menu for `target`; the shortcuts shown are the keys `runTreeKey` takes. */
export function treeMenuItems(
  { path, isDir }: TreeTarget,
  { root, canPaste, t }: TreeMenuContext,
  actions: TreeActions,
): ContextMenuItem[] {
  const target = { path, isDir };
  const isRoot = target.path === root;
  const folder = target.isDir ? target.path : dirName(target.path);
  const common: ContextMenuItem[] = [
    {
      label: t('menu.cut'),
      shortcut: shortcut('⌘X', 'Ctrl+X'),
      accelerator: 'Mod+x',
      disabled: target.isDir,
      onClick: () => actions.setClipboard('cut', target.path),
    },
    {
      label: t('menu.copy'),
      shortcut: shortcut('⌘C', 'Ctrl+C'),
      accelerator: 'Mod+c',
      disabled: target.isDir,
      onClick: () => actions.setClipboard('copy', target.path),
    },
    {
      label: t('menu.paste'),
      shortcut: shortcut('⌘V', 'Ctrl+V'),
      accelerator: 'Mod+v',
      disabled: !canPaste,
      onClick: () => actions.paste(folder),
    },
    menuSeparator,
    {
      label: t('tree.copyRelativePath'),
      onClick: () => actions.copyText(relativePath(root, target.path)),
    },
    { label: t('tree.copyAbsolutePath'), onClick: () => actions.copyText(target.path) },
    menuSeparator,
    {
      label: t('tree.revealInExplorer'),
      shortcut: shortcut('⇧⌘E', 'Ctrl+Shift+E'),
      onClick: () => actions.showInFileManager(target.path),
    },
    menuSeparator,
    {
      label: t('tree.rename'),
      shortcut: 'F2',
      accelerator: 'F2',
      disabled: isRoot,
      onClick: () => actions.startRename(target),
    },
    {
      label: t('tree.delete'),
      shortcut: isMac ? '⌫' : 'Delete',
      accelerator: isMac ? 'Backspace' : 'Delete',
      disabled: isRoot,
      danger: true,
      onClick: () => actions.remove(target),
    },
  ];
  if (!target.isDir) {
    return [
      {
        label: t('tree.open'),
        shortcut: 'Enter',
        accelerator: 'Enter',
        onClick: () => actions.open(target.path),
      },
      menuSeparator,
      ...common,
    ];
  }
  const items: ContextMenuItem[] = [
    {
      label: t('tree.newFile'),
      shortcut: shortcut('⌥N', 'Alt+N'),
      accelerator: 'n',
      onClick: () => actions.startCreate(target.path, 'file'),
    },
    {
      label: t('tree.newFolder'),
      shortcut: shortcut('⌥⇧N', 'Alt+Shift+N'),
      accelerator: 'N',
      onClick: () => actions.startCreate(target.path, 'folder'),
    },
    menuSeparator,
    ...common,
    menuSeparator,
    { label: t('tree.refresh'), shortcut: 'F5', accelerator: 'F5', onClick: actions.refresh },
  ];
  if (isRoot)
    items.push(menuSeparator, { label: t('tree.removeWorkspace'), onClick: actions.removeRoot });
  return items;
}
