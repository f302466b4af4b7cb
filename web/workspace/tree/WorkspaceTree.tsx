// One workspace folder as a tree: loading and refreshing its folders,
// expansion (stored per root), selection following the active document,
// the context menus and keys (the tree keeps the keyboard focus when a
// click opens a file, so these keys never reach the document), inline
// creation and renaming, cut/copy/paste through the shared tree clipboard,
// and the filter's view. Long trees render only the rows in view.
import {
  ChevronDown,
  ChevronRight,
  FilePlus,
  FileText,
  Folder,
  FolderPlus,
  RefreshCw,
} from 'lucide-react';
import {
  useCallback,
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type KeyboardEvent as ReactKeyboardEvent,
  type MouseEvent as ReactMouseEvent,
} from 'react';
import { translate, type Locale } from '../../base/messages';
import { isMac, emitToast, errorMessage } from '../../base';
import {
  ContextMenu,
  keepsFocusAttribute,
  menuSeparator,
  type ContextMenuItem,
} from '../../base/ui';
import { listDir, revealItemsInDir, writeClipboardText, type DirEntry } from '../../platform';
import { isAssetsDirName } from '../assets';
import {
  baseName,
  dirName,
  isSameOrInside,
  joinPath,
  rebasePath,
  relativePath,
  readTreeExpansion,
  saveTreeExpansion,
  type PathRequest,
} from '..';
import { listWorkspaceFiles } from '../search';
import {
  treeCreateFile,
  treeCreateFolder,
  treeDelete,
  treeOpen,
  treeRemoveRoot,
  treeRename,
  treeTransfer,
} from './treeCommands';
import {
  filteredTreeRows,
  filterMatches,
  foldersOnTheWay,
  highlightParts,
  nameStemLength,
  treeRows,
  type Creation,
  type TreeRow,
} from './treeRows';

export interface TreeClipboard {
  mode: 'cut' | 'copy';
  path: string;
}

export interface WorkspaceTreeProps {
  locale: Locale;
  root: string;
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

interface MenuState {
  x: number;
  y: number;
  path: string;
  isDir: boolean;
}

interface Renaming {
  path: string;
  isDir: boolean;
}

/** Rows beyond each edge of the view, so scrolling shows no gap. */
const overscanRows = 30;
const estimatedRowHeight = 24;
/** Trees with at least this many rows render only the rows in view. */
const virtualTreeMinRows = 200;

function shortcut(mac: string, other: string): string {
  return isMac ? mac : other;
}

function showError(error: unknown): void {
  emitToast(errorMessage(error), 'error');
}

/** The nearest ancestor that scrolls vertically. */
function scrollParent(element: HTMLElement): HTMLElement | null {
  for (let node = element.parentElement; node; node = node.parentElement) {
    const overflow = getComputedStyle(node).overflowY;
    if (overflow === 'auto' || overflow === 'scroll') return node;
  }
  return null;
}

function withoutEntriesInside<T>(map: Map<string, T>, path: string): Map<string, T> {
  const next = new Map<string, T>();
  for (const [key, value] of map) if (!isSameOrInside(key, path)) next.set(key, value);
  return next;
}

/**
 * A folder's entries as the tree shows them: without the asset folder;
 * nothing when it cannot be listed. Each listing is recorded as the
 * performance measure "vorlane:tree:list-dir", so a benchmark can count
 * what a burst of folder changes costs.
 */
async function listFolder(folder: string): Promise<DirEntry[]> {
  const start = performance.now();
  try {
    return (await listDir(folder)).filter(
      (entry) => !(entry.is_dir && isAssetsDirName(entry.name)),
    );
  } catch {
    return [];
  } finally {
    try {
      performance.measure('vorlane:tree:list-dir', { start, end: performance.now() });
    } catch {
      // A page without User Timing level 3 keeps no figures.
    }
  }
}

export function WorkspaceTree(props: WorkspaceTreeProps) {
  const { locale, root, filter, selected, onSelect, clipboard, onClipboard } = props;
  const t = (key: string) => translate(locale, key);

  const [rootExpanded, setRootExpanded] = useState(() => readTreeExpansion(root).rootExpanded);
  const [expanded, setExpanded] = useState<Set<string>>(
    () => new Set(readTreeExpansion(root).expanded),
  );
  const [children, setChildren] = useState<Map<string, DirEntry[]>>(() => new Map());
  const [menu, setMenu] = useState<MenuState | null>(null);
  const [creating, setCreating] = useState<Creation | null>(null);
  const [renaming, setRenaming] = useState<Renaming | null>(null);
  const [matches, setMatches] = useState<string[] | null>(null);
  const listRef = useRef<HTMLDivElement>(null);
  const loading = useRef(new Set<string>());
  const expansionLoaded = useRef(false);

  const filtering = filter.trim() !== '';

  const loadFolder = useCallback(async (folder: string) => {
    loading.current.add(folder);
    const entries = await listFolder(folder);
    loading.current.delete(folder);
    setChildren((map) => new Map(map).set(folder, entries));
  }, []);

  // A new root starts over from its stored expansion.
  useEffect(() => {
    const stored = readTreeExpansion(root);
    setRootExpanded(stored.rootExpanded);
    setExpanded(new Set(stored.expanded));
    setChildren(new Map());
    setCreating(null);
    setRenaming(null);
    expansionLoaded.current = false;
    void loadFolder(root);
  }, [root, loadFolder]);

  // Expansion changes are stored at once (not the reset that reads them).
  useEffect(() => {
    if (!expansionLoaded.current) {
      expansionLoaded.current = true;
      return;
    }
    saveTreeExpansion(root, { rootExpanded, expanded: [...expanded] });
  }, [root, rootExpanded, expanded]);

  // Folders shown expanded but not loaded are loaded.
  useEffect(() => {
    if (!rootExpanded) return;
    for (const folder of expanded) {
      if (!children.has(folder) && !loading.current.has(folder) && isSameOrInside(folder, root)) {
        const parent = [...children.keys()].some((key) =>
          children.get(key)?.some((entry) => entry.path === folder),
        );
        if (parent) void loadFolder(folder);
      }
    }
  }, [rootExpanded, expanded, children, root, loadFolder]);

  // A refresh lists the root, the expanded and the loaded folders again, in
  // parallel, and shows them at once. A burst of requests (a folder watch
  // reporting thousands of new files) folds into the one running and one
  // queued after it.
  const latestFolders = useRef({ expanded, children });
  latestFolders.current = { expanded, children };
  const refreshState = useRef({ running: false, queued: false });
  const refresh = useCallback(() => {
    const state = refreshState.current;
    if (state.running) {
      state.queued = true;
      return;
    }
    state.running = true;
    void (async () => {
      try {
        do {
          state.queued = false;
          const folders = [
            ...new Set<string>([
              root,
              ...latestFolders.current.expanded,
              ...latestFolders.current.children.keys(),
            ]),
          ];
          const listings = await Promise.all(folders.map(listFolder));
          setChildren((map) => {
            const next = new Map(map);
            folders.forEach((folder, i) => next.set(folder, listings[i]));
            return next;
          });
        } while (state.queued);
      } finally {
        state.running = false;
      }
    })();
  }, [root]);

  const firstTick = useRef(props.dirTick);
  useEffect(() => {
    if (props.dirTick !== firstTick.current) refresh();
  }, [props.dirTick, refresh]);

  // The filter asks the workspace list for this root alone; older answers are dropped.
  const filterSeq = useRef(0);
  useEffect(() => {
    filterSeq.current += 1;
    const seq = filterSeq.current;
    if (!filtering) {
      setMatches(null);
      return;
    }
    listWorkspaceFiles([root], []).then(
      (files) => {
        if (seq === filterSeq.current) setMatches(filterMatches(root, files, filter));
      },
      () => {
        if (seq === filterSeq.current) setMatches([]);
      },
    );
  }, [filter, filtering, root, props.dirTick]);

  const rows = useMemo<TreeRow[]>(
    () =>
      filtering
        ? filteredTreeRows(root, matches ?? [])
        : treeRows({ root, rootExpanded, expanded, children, creating }),
    [filtering, root, matches, rootExpanded, expanded, children, creating],
  );

  const [scrollTo, setScrollTo] = useState<string | null>(null);

  /** Expands the root and every folder down to `path`, selects it and shows it. */
  const reveal = useCallback(
    (path: string) => {
      if (!isSameOrInside(path, root)) return false;
      setRootExpanded(true);
      const folders = foldersOnTheWay(root, path);
      setExpanded((set) => {
        if (folders.every((folder) => set.has(folder))) return set;
        const next = new Set(set);
        for (const folder of folders) next.add(folder);
        return next;
      });
      for (const folder of folders) {
        if (!latestFolders.current.children.has(folder)) void loadFolder(folder);
      }
      onSelect(path);
      setScrollTo(path);
      return true;
    },
    [root, loadFolder, onSelect],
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

  useEffect(() => {
    const request = props.renameRequest;
    if (!request || !isSameOrInside(request.path, root)) return;
    reveal(request.path);
    setRenaming({ path: request.path, isDir: false });
  }, [props.renameRequest, root, reveal]);

  const toggleFolder = useCallback(
    (path: string) => {
      if (filtering) return;
      if (path === root) {
        setRootExpanded((value) => !value);
        return;
      }
      setExpanded((set) => {
        const next = new Set(set);
        if (next.has(path)) next.delete(path);
        else next.add(path);
        return next;
      });
      if (!latestFolders.current.children.has(path)) void loadFolder(path);
    },
    [filtering, root, loadFolder],
  );

  const folderOf = (path: string, isDir: boolean) => (isDir ? path : dirName(path));

  const startCreate = (parent: string, kind: 'file' | 'folder') => {
    if (filtering) return;
    if (parent === root) setRootExpanded(true);
    else {
      setExpanded((set) => new Set(set).add(parent));
      if (!children.has(parent)) void loadFolder(parent);
    }
    setRenaming(null);
    setCreating({ parent, kind });
  };

  const paste = async (folder: string) => {
    if (!clipboard) return;
    try {
      const outcome = await treeTransfer(clipboard.path, folder, clipboard.mode);
      if (!outcome) return;
      if (clipboard.mode === 'cut') {
        if (selected !== null && selected === clipboard.path) onSelect(outcome.path);
        onClipboard(null);
      }
      refresh();
      if (outcome.rename) {
        reveal(outcome.path);
        setRenaming({ path: outcome.path, isDir: false });
      }
    } catch (error) {
      showError(error);
    }
  };

  const remove = async (path: string, isDir: boolean) => {
    if (path === root) return;
    if (!(await treeDelete(path, isDir))) return;
    setExpanded((set) => new Set([...set].filter((folder) => !isSameOrInside(folder, path))));
    setChildren((map) => withoutEntriesInside(map, path));
    if (selected !== null && isSameOrInside(selected, path)) onSelect(null);
  };

  const copyText = (text: string) => {
    writeClipboardText(text).catch(showError);
  };

  /** Renames from the inline field; false when the name was refused (the field stays). */
  const commitRename = async (target: Renaming, value: string): Promise<boolean> => {
    const name = value.trim();
    if (name === '' || name === baseName(target.path)) {
      setRenaming(null);
      return true;
    }
    if (!(await treeRename(target.path, name))) return false;
    setRenaming(null);
    const newPath = joinPath(dirName(target.path), name);
    setExpanded(
      (set) => new Set([...set].map((folder) => rebasePath(folder, target.path, newPath))),
    );
    setChildren((map) => {
      const next = new Map<string, DirEntry[]>();
      for (const [key, value] of map) next.set(rebasePath(key, target.path, newPath), value);
      return next;
    });
    if (selected !== null) onSelect(rebasePath(selected, target.path, newPath));
    return true;
  };

  /** Creates from the inline field; false when the name was refused (the field stays). */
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

  const menuItems = (target: MenuState): ContextMenuItem[] => {
    const isRoot = target.path === root;
    const folder = folderOf(target.path, target.isDir);
    const common: ContextMenuItem[] = [
      {
        label: t('menu.cut'),
        shortcut: shortcut('⌘X', 'Ctrl+X'),
        accelerator: 'Mod+x',
        disabled: target.isDir,
        onClick: () => onClipboard({ mode: 'cut', path: target.path }),
      },
      {
        label: t('menu.copy'),
        shortcut: shortcut('⌘C', 'Ctrl+C'),
        accelerator: 'Mod+c',
        disabled: target.isDir,
        onClick: () => onClipboard({ mode: 'copy', path: target.path }),
      },
      {
        label: t('menu.paste'),
        shortcut: shortcut('⌘V', 'Ctrl+V'),
        accelerator: 'Mod+v',
        disabled: clipboard === null,
        onClick: () => void paste(folder),
      },
      menuSeparator,
      {
        label: t('tree.copyRelativePath'),
        onClick: () => copyText(relativePath(root, target.path)),
      },
      { label: t('tree.copyAbsolutePath'), onClick: () => copyText(target.path) },
      menuSeparator,
      {
        label: t('tree.revealInExplorer'),
        shortcut: shortcut('⇧⌘E', 'Ctrl+Shift+E'),
        onClick: () => revealItemsInDir(target.path).catch(showError),
      },
      menuSeparator,
      {
        label: t('tree.rename'),
        shortcut: 'F2',
        accelerator: 'F2',
        disabled: isRoot,
        onClick: () => setRenaming({ path: target.path, isDir: target.isDir }),
      },
      {
        label: t('tree.delete'),
        shortcut: isMac ? '⌫' : 'Delete',
        accelerator: isMac ? 'Backspace' : 'Delete',
        disabled: isRoot,
        danger: true,
        onClick: () => void remove(target.path, target.isDir),
      },
    ];
    if (!target.isDir) {
      return [
        {
          label: t('tree.open'),
          shortcut: 'Enter',
          accelerator: 'Enter',
          onClick: () => treeOpen(target.path),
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
        onClick: () => startCreate(target.path, 'file'),
      },
      {
        label: t('tree.newFolder'),
        shortcut: shortcut('⌥⇧N', 'Alt+Shift+N'),
        accelerator: 'N',
        onClick: () => startCreate(target.path, 'folder'),
      },
      menuSeparator,
      ...common,
      menuSeparator,
      { label: t('tree.refresh'), shortcut: 'F5', accelerator: 'F5', onClick: refresh },
    ];
    if (isRoot)
      items.push(menuSeparator, {
        label: t('tree.removeWorkspace'),
        onClick: () => treeRemoveRoot(root),
      });
    return items;
  };

  const rowOf = (path: string | null) =>
    rows.find((row) => row.kind !== 'create' && row.path === path);

  const onKeyDown = (event: ReactKeyboardEvent<HTMLDivElement>) => {
    if (event.target instanceof HTMLInputElement) return;
    if (event.key === 'F5') {
      event.preventDefault();
      refresh();
      return;
    }
    const row = rowOf(selected);
    if (!row || row.kind === 'create') return;
    const isDir = row.kind === 'root' || row.isDir;
    const mod = event.ctrlKey || event.metaKey;
    const folder = folderOf(row.path, isDir);
    let handled = true;
    if (event.key === 'Enter') {
      if (isDir) toggleFolder(row.path);
      else treeOpen(row.path);
    } else if (event.key === 'F2' && row.kind !== 'root') {
      setRenaming({ path: row.path, isDir });
    } else if (
      (event.key === 'Delete' || (isMac && event.key === 'Backspace')) &&
      row.kind !== 'root'
    ) {
      void remove(row.path, isDir);
    } else if (event.altKey && !mod && event.code === 'KeyN') {
      startCreate(folder, event.shiftKey ? 'folder' : 'file');
    } else if (mod && !event.altKey && !event.shiftKey && event.key.toLowerCase() === 'v') {
      void paste(folder);
    } else if (
      mod &&
      !event.altKey &&
      !event.shiftKey &&
      (event.key.toLowerCase() === 'x' || event.key.toLowerCase() === 'c')
    ) {
      // Cut and copy take files only, as in the menu; on a folder the key
      // still belongs to the tree and does nothing.
      if (!isDir)
        onClipboard({ mode: event.key.toLowerCase() === 'x' ? 'cut' : 'copy', path: row.path });
    } else {
      handled = false;
    }
    if (handled) event.preventDefault();
  };

  const openMenu = (event: ReactMouseEvent, path: string, isDir: boolean) => {
    event.preventDefault();
    onSelect(path);
    setMenu({ x: event.clientX, y: event.clientY, path, isDir });
  };

  // Which rows to render: all of a short tree, the ones in view of a long one.
  const [rowHeight, setRowHeight] = useState(estimatedRowHeight);
  const virtual = rows.length >= virtualTreeMinRows;
  const [range, setRange] = useState({ first: 0, last: 2 * overscanRows + 40 });
  useLayoutEffect(() => {
    const list = listRef.current;
    const scroller = list && scrollParent(list);
    if (!virtual || !list || !scroller) return;
    const update = () => {
      const top =
        scroller.scrollTop -
        (list.getBoundingClientRect().top -
          scroller.getBoundingClientRect().top +
          scroller.scrollTop);
      const first = Math.max(0, Math.floor(top / rowHeight) - overscanRows);
      const last = Math.ceil((top + scroller.clientHeight) / rowHeight) + overscanRows;
      setRange((now) => (now.first === first && now.last === last ? now : { first, last }));
    };
    update();
    scroller.addEventListener('scroll', update, { passive: true });
    const resize = typeof ResizeObserver === 'function' ? new ResizeObserver(update) : null;
    resize?.observe(scroller);
    return () => {
      scroller.removeEventListener('scroll', update);
      resize?.disconnect();
    };
  }, [virtual, rowHeight]);
  // The real row height, measured after every render and stored only when it
  // differs, so it settles after one pass.
  // eslint-disable-next-line react-hooks/exhaustive-deps
  useLayoutEffect(() => {
    const height = listRef.current?.querySelector<HTMLElement>('.tree-row')?.offsetHeight;
    if (height && height !== rowHeight) setRowHeight(height);
  });

  // A revealed row is scrolled into view on the next frame.
  useEffect(() => {
    if (scrollTo === null) return;
    const index = rows.findIndex((row) => row.kind !== 'create' && row.path === scrollTo);
    if (index < 0) return;
    const frame = requestAnimationFrame(() => {
      setScrollTo(null);
      const list = listRef.current;
      const scroller = list && scrollParent(list);
      if (!list || !scroller) return;
      const top =
        list.getBoundingClientRect().top -
        scroller.getBoundingClientRect().top +
        scroller.scrollTop +
        index * rowHeight;
      if (top < scroller.scrollTop) scroller.scrollTop = top;
      else if (top + rowHeight > scroller.scrollTop + scroller.clientHeight)
        scroller.scrollTop = top + rowHeight - scroller.clientHeight;
    });
    return () => cancelAnimationFrame(frame);
  }, [scrollTo, rows, rowHeight]);

  const first = virtual ? Math.min(range.first, rows.length) : 0;
  const last = virtual ? Math.min(range.last, rows.length) : rows.length;

  const renderRow = (row: TreeRow) => {
    const padding = { paddingLeft: 4 + 12 * row.depth };
    if (row.kind === 'create') {
      return (
        <div key={`create:${row.parent}`} className="tree-row tree-row-input" style={padding}>
          <InlineNameInput
            initial={t(row.createKind === 'file' ? 'tree.untitledFile' : 'tree.newFolderName')}
            onCommit={(value) => commitCreate({ parent: row.parent, kind: row.createKind }, value)}
            onCancel={() => setCreating(null)}
          />
        </div>
      );
    }
    if (renaming && row.kind === 'entry' && renaming.path === row.path) {
      return (
        <div key={`rename:${row.path}`} className="tree-row tree-row-input" style={padding}>
          <InlineNameInput
            initial={row.name}
            onCommit={(value) => commitRename(renaming, value)}
            onCancel={() => setRenaming(null)}
          />
        </div>
      );
    }
    if (row.kind === 'root') {
      const classes = ['tree-row', 'tree-root'];
      if (selected === root) classes.push('selected');
      if (props.dropTarget === root) classes.push('tree-drop-target');
      return (
        <div
          key="root"
          className={classes.join(' ')}
          style={{ paddingLeft: 4 }}
          title={root}
          data-tree-folder={root}
          onClick={() => onSelect(root)}
          onDoubleClick={() => toggleFolder(root)}
          onContextMenu={(event) => openMenu(event, root, true)}
        >
          <button
            type="button"
            className="tree-chevron"
            aria-label={t(rootExpanded ? 'tree.collapseWorkspace' : 'tree.expandWorkspace')}
            onClick={(event) => {
              event.stopPropagation();
              toggleFolder(root);
            }}
          >
            {rootExpanded || filtering ? <ChevronDown size={14} /> : <ChevronRight size={14} />}
          </button>
          <span className="tree-name tree-root-name">{baseName(root)}</span>
          <span className="tree-root-actions">
            <button
              type="button"
              title={t('tree.newFile')}
              aria-label={t('tree.newFile')}
              onClick={(e) => {
                e.stopPropagation();
                startCreate(root, 'file');
              }}
            >
              <FilePlus size={14} />
            </button>
            <button
              type="button"
              title={t('tree.newFolder')}
              aria-label={t('tree.newFolder')}
              onClick={(e) => {
                e.stopPropagation();
                startCreate(root, 'folder');
              }}
            >
              <FolderPlus size={14} />
            </button>
            <button
              type="button"
              title={t('tree.refresh')}
              aria-label={t('tree.refresh')}
              onClick={(e) => {
                e.stopPropagation();
                refresh();
              }}
            >
              <RefreshCw size={14} />
            </button>
          </span>
        </div>
      );
    }
    const classes = ['tree-row', row.isDir ? 'tree-folder' : 'tree-file'];
    if (selected === row.path) classes.push('selected');
    if (!row.isDir && row.path === props.activePath) classes.push('active');
    if (clipboard?.mode === 'cut' && clipboard.path === row.path) classes.push('tree-cut');
    const open = filtering || expanded.has(row.path);
    if (row.isDir && open) classes.push('is-expanded');
    const targetFolder = row.isDir ? row.path : row.parent;
    if (props.dropTarget === row.path && row.isDir) classes.push('tree-drop-target');
    return (
      <div
        key={row.path}
        className={classes.join(' ')}
        style={padding}
        title={row.path}
        data-path={row.path}
        data-tree-folder={targetFolder}
        onClick={() => {
          onSelect(row.path);
          if (!row.isDir) treeOpen(row.path);
        }}
        onDoubleClick={() => row.isDir && toggleFolder(row.path)}
        onContextMenu={(event) => openMenu(event, row.path, row.isDir)}
      >
        {row.isDir ? (
          <button
            type="button"
            className="tree-chevron"
            aria-label={t(open ? 'tree.collapseFolder' : 'tree.expandFolder')}
            onClick={(event) => {
              event.stopPropagation();
              toggleFolder(row.path);
            }}
          >
            {open ? <ChevronDown size={14} /> : <ChevronRight size={14} />}
          </button>
        ) : (
          <span className="tree-chevron-space" />
        )}
        {row.isDir ? (
          <Folder size={14} className="tree-icon" />
        ) : (
          <FileText size={14} className="tree-icon" />
        )}
        <span className="tree-name">
          {highlightParts(row.name, filter).map((part, index) =>
            part.mark ? (
              <mark key={index} className="tree-filter-highlight">
                {part.text}
              </mark>
            ) : (
              <span key={index}>{part.text}</span>
            ),
          )}
        </span>
      </div>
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
      style={
        virtual
          ? { paddingTop: first * rowHeight, paddingBottom: (rows.length - last) * rowHeight }
          : undefined
      }
    >
      {rows.slice(first, last).map(renderRow)}
      {menu ? (
        <ContextMenu
          x={menu.x}
          y={menu.y}
          variant="tree"
          items={menuItems(menu)}
          onClose={() => setMenu(null)}
        />
      ) : null}
    </div>
  );
}

/**
 * The input of an inline creation or rename: stem selected; Enter or leaving
 * commits once, Escape cancels. A commit that resolves false (a name that
 * exists, say, shown as an error toast) leaves the field with the typed name
 * to be mended and committed again; when it still has the focus, the name's
 * stem is selected as at the start.
 */
function InlineNameInput({
  initial,
  onCommit,
  onCancel,
}: {
  initial: string;
  onCommit(value: string): Promise<boolean>;
  onCancel(): void;
}) {
  const ref = useRef<HTMLInputElement>(null);
  const done = useRef(false);
  useLayoutEffect(() => {
    const input = ref.current;
    if (!input) return;
    input.focus();
    input.setSelectionRange(0, nameStemLength(initial));
  }, [initial]);
  const finish = (commit: boolean) => {
    if (done.current) return;
    done.current = true;
    if (!commit) {
      onCancel();
      return;
    }
    const input = ref.current;
    void onCommit(input?.value ?? '').then((accepted) => {
      if (accepted || !input?.isConnected) return;
      done.current = false;
      if (input.ownerDocument.activeElement === input) {
        input.setSelectionRange(0, nameStemLength(input.value));
      }
    });
  };
  return (
    <input
      ref={ref}
      className="tree-inline-input"
      defaultValue={initial}
      spellCheck={false}
      onKeyDown={(event) => {
        event.stopPropagation();
        if (event.key === 'Enter') {
          event.preventDefault();
          finish(true);
        } else if (event.key === 'Escape') {
          event.preventDefault();
          finish(false);
        }
      }}
      onBlur={() => finish(true)}
      onClick={(event) => event.stopPropagation()}
    />
  );
}
