// One workspace folder as a tree: it puts together the folders' state
// (useTreeFolders), the filter's matches (useTreeFilter), inline creation
// and renaming (useTreeEditing), the actions of its menu and keys
// (treeActions, treeMenu, treeKeys) and the rows in view (useTreeViewport,
// TreeRowViews); selection follows the active document and the
// workspace's reveal and rename requests.
import {
  memo,
  useCallback,
  useEffect,
  useMemo,
  useRef,
  useState,
  type KeyboardEvent as ReactKeyboardEvent,
  type MouseEvent as ReactMouseEvent,
} from 'react';
import { translate, type Locale } from '../../base/messages';
import { ContextMenu, keepsFocusAttribute } from '../../base/ui';
import { isSameOrInside, type PathRequest } from '..';
import { treeActions, type TreeClipboard, type TreeTarget } from './treeActions';
import { runTreeKey } from './treeKeys';
import { treeMenuItems } from './treeMenu';
import { filteredTreeRows, rowList, treeRows, type TreeRow, type TreeRowList } from './treeRows';
import { TreeEntryRow, TreeInputRow, TreeRootRow } from './TreeRowViews';
import { useTreeEditing } from './useTreeEditing';
import { useTreeFilter } from './useTreeFilter';
import { useTreeFolders } from './useTreeFolders';
import { useTreeViewport } from './useTreeViewport';

export type { TreeClipboard } from './treeActions';

export interface WorkspaceTreeProps {
  locale: Locale;
  root: string;
  /** Every workspace folder: the filter lists their documents in one go. */
  workspaceRoots: readonly string[];
  filter: string;
  selected: string | null;
  onSelect(path: string | null): void;
  clipboard: TreeClipboard | null;
  onClipboard(clipboard: TreeClipboard | null): void;
  activePath: string | null;
  dirTick: number;
  renameRequest: PathRequest | null;
  revealRequest: PathRequest | null;
  /** The folder files dragged from outside would be dropped into, or null. */
  dropTarget: string | null;
}

interface MenuState extends TreeTarget {
  x: number;
  y: number;
}

/**
 * One tree; its props hold still while the filter field takes a key (the
 * trees follow the filter deferred), so the key redraws the field alone.
 */
export const WorkspaceTree = memo(function WorkspaceTree(props: WorkspaceTreeProps) {
  const { locale, root, filter, selected, onSelect, clipboard, onClipboard } = props;
  const t = (key: string) => translate(locale, key);
  const filtering = filter.trim() !== '';

  const folders = useTreeFolders(root, props.dirTick);
  const editing = useTreeEditing({ root, folders, selected, onSelect });
  const matches = useTreeFilter(root, props.workspaceRoots, filter, props.dirTick);
  const [menu, setMenu] = useState<MenuState | null>(null);
  const listRef = useRef<HTMLDivElement>(null);

  const { rootExpanded, expanded, children } = folders;
  const { creating, renaming } = editing;
  const rows = useMemo<TreeRowList>(
    () =>
      filtering
        ? rowList(filteredTreeRows(root, matches ?? []))
        : treeRows({ root, rootExpanded, expanded, children, creating }),
    [filtering, root, matches, rootExpanded, expanded, children, creating],
  );
  const viewport = useTreeViewport(listRef, rows);

  /** Expands the root and every folder down to `path`, selects it and shows it. */
  const { expandTo } = folders;
  const { scrollToRow } = viewport;
  const reveal = useCallback(
    (path: string) => {
      if (!isSameOrInside(path, root)) return;
      expandTo(path);
      onSelect(path);
      scrollToRow(path);
    },
    [root, expandTo, onSelect, scrollToRow],
  );

  // Selection follows the active document.
  useEffect(() => {
    const path = props.activePath;
    if (path !== null && isSameOrInside(path, root)) reveal(path);
  }, [props.activePath, root, reveal]);

  useEffect(() => {
    const request = props.revealRequest;
    if (request) reveal(request.path);
  }, [props.revealRequest, reveal]);

  const { startRename } = editing;
  useEffect(() => {
    const request = props.renameRequest;
    if (!request || !isSameOrInside(request.path, root)) return;
    reveal(request.path);
    startRename({ path: request.path, isDir: false });
  }, [props.renameRequest, root, reveal, startRename]);

  const actions = treeActions({
    root,
    filtering,
    selected,
    onSelect,
    clipboard,
    onClipboard,
    folders,
    editing,
    reveal,
  });

  const onKeyDown = (event: ReactKeyboardEvent<HTMLDivElement>) => {
    if (event.target instanceof HTMLInputElement) return;
    const index = selected === null ? -1 : rows.indexOf(selected);
    const row = index < 0 ? undefined : rows.at(index);
    const target =
      row && row.kind !== 'create'
        ? { path: row.path, isDir: row.kind === 'root' || row.isDir, isRoot: row.kind === 'root' }
        : null;
    if (runTreeKey(event, target, actions)) event.preventDefault();
  };

  const openMenu = (event: ReactMouseEvent, path: string, isDir: boolean) => {
    event.preventDefault();
    onSelect(path);
    setMenu({ x: event.clientX, y: event.clientY, path, isDir });
  };

  const renderRow = (row: TreeRow) => {
    if (row.kind === 'create') {
      const creation = { parent: row.parent, kind: row.createKind };
      return (
        <TreeInputRow
          key={`create:${row.parent}`}
          depth={row.depth}
          initial={t(row.createKind === 'file' ? 'tree.untitledFile' : 'tree.newFolderName')}
          onCommit={(value) => editing.commitCreate(creation, value)}
          onCancel={editing.cancelCreate}
        />
      );
    }
    if (renaming && row.kind === 'entry' && renaming.path === row.path) {
      return (
        <TreeInputRow
          key={`rename:${row.path}`}
          depth={row.depth}
          initial={row.name}
          onCommit={(value) => editing.commitRename(renaming, value)}
          onCancel={editing.cancelRename}
        />
      );
    }
    if (row.kind === 'root') {
      return (
        <TreeRootRow
          key="root"
          root={root}
          expanded={rootExpanded}
          open={rootExpanded || filtering}
          selected={selected === root}
          dropTarget={props.dropTarget === root}
          t={t}
          onSelect={() => onSelect(root)}
          onToggle={() => actions.toggle(root)}
          onMenu={(event) => openMenu(event, root, true)}
          onCreate={(kind) => actions.startCreate(root, kind)}
          onRefresh={actions.refresh}
        />
      );
    }
    return (
      <TreeEntryRow
        key={row.path}
        path={row.path}
        name={row.name}
        isDir={row.isDir}
        depth={row.depth}
        folder={row.isDir ? row.path : row.parent}
        filter={filter}
        open={filtering || expanded.has(row.path)}
        selected={selected === row.path}
        active={!row.isDir && row.path === props.activePath}
        cut={clipboard?.mode === 'cut' && clipboard.path === row.path}
        dropTarget={row.isDir && props.dropTarget === row.path}
        t={t}
        onClick={() => {
          onSelect(row.path);
          if (!row.isDir) actions.open(row.path);
        }}
        onToggle={() => actions.toggle(row.path)}
        onMenu={(event) => openMenu(event, row.path, row.isDir)}
      />
    );
  };

  return (
    <div
      className="tree"
      tabIndex={0}
      {...{ [keepsFocusAttribute]: '' }}
      ref={listRef}
      onKeyDown={onKeyDown}
      data-tree-root={root}
      data-tree-folder={root}
      style={viewport.style}
    >
      {rows.slice(viewport.first, viewport.last).map(renderRow)}
      {menu ? (
        <ContextMenu
          x={menu.x}
          y={menu.y}
          variant="tree"
          items={treeMenuItems(menu, { root, canPaste: clipboard !== null, t }, actions)}
          onClose={() => setMenu(null)}
        />
      ) : null}
    </div>
  );
});
