// A workspace tree's inline editing: the one row being created or renamed
// at a time, and committing its name.
import { useCallback, useEffect, useState } from 'react';
import { baseName, dirName, joinPath, rebasePath } from '..';
import { treeCreateFile, treeCreateFolder, treeRename } from './treeCommands';
import type { TreeFolders } from './useTreeFolders';
import type { Creation } from './treeRows';

export interface Renaming {
  path: string;
  isDir: boolean;
}

export interface TreeEditing {
  creating: Creation | null;
  renaming: Renaming | null;
  /** Opens an inline field for a new entry in `parent`, expanding it. */
  startCreate(parent: string, kind: Creation['kind']): void;
  startRename(target: Renaming): void;
  cancelCreate(): void;
  cancelRename(): void;
  /** Creates from the inline field; false when the name was refused (the field stays). */
  commitCreate(creation: Creation, value: string): Promise<boolean>;
  /** Renames from the inline field; false when the name was refused (the field stays). */
  commitRename(target: Renaming, value: string): Promise<boolean>;
}

export interface TreeEditingContext {
  root: string;
  folders: TreeFolders;
  selected: string | null;
  onSelect(path: string | null): void;
}

export function useTreeEditing({
  root,
  folders,
  selected,
  onSelect,
}: TreeEditingContext): TreeEditing {
  const [creating, setCreating] = useState<Creation | null>(null);
  const [renaming, setRenaming] = useState<Renaming | null>(null);

  // A new root drops the fields of the old one.
  useEffect(() => {
    setCreating(null);
    setRenaming(null);
  }, [root]);

  const { expand, rebase } = folders;
  const startCreate = useCallback(
    (parent: string, kind: Creation['kind']) => {
      expand(parent);
      setRenaming(null);
      setCreating({ parent, kind });
    },
    [expand],
  );

  const commitCreate = async (creation: Creation, value: string): Promise<boolean> => {
    const name = value.trim();
    const created =
      name === '' ||
      (creation.kind === 'file'
        ? await treeCreateFile(creation.parent, name)
        : await treeCreateFolder(creation.parent, name));
    if (created) setCreating(null);
    return created;
  };

  const commitRename = async (target: Renaming, value: string): Promise<boolean> => {
    const name = value.trim();
    if (name === '' || name === baseName(target.path)) {
      setRenaming(null);
      return true;
    }
    if (!(await treeRename(target.path, name))) return false;
    setRenaming(null);
    const newPath = joinPath(dirName(target.path), name);
    rebase(target.path, newPath);
    if (selected !== null) onSelect(rebasePath(selected, target.path, newPath));
    return true;
  };

  return {
    creating,
    renaming,
    startCreate,
    startRename: setRenaming,
    cancelCreate: () => setCreating(null),
    cancelRename: () => setRenaming(null),
    commitCreate,
    commitRename,
  };
}
