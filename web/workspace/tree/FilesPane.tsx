// The sidebar's Files tab: the filter field and one tree per workspace
// folder, sharing the filter text, the selected path and the tree
// clipboard; without folders, the "open a folder" empty state.
import { FolderOpen } from 'lucide-react';
import { useDeferredValue, useEffect, useState } from 'react';
import { translate, type Locale } from '../../base/messages';
import { isSameOrInside, useWorkspace } from '..';
import { listWorkspaceFiles } from '../search';
import { WorkspaceTree, type TreeClipboard } from './WorkspaceTree';

export interface FilesPaneProps {
  locale: Locale;
  activePath: string | null;
  /** The folder that files dragged over the window would be dropped into. */
  dropTarget: string | null;
  onOpenFolder(): void;
}

export function FilesPane({ locale, activePath, dropTarget, onOpenFolder }: FilesPaneProps) {
  const t = (key: string) => translate(locale, key);
  const { roots, dirTick, renameRequest, revealRequest } = useWorkspace();
  const [filter, setFilter] = useState('');
  // The field shows each key at once; the trees follow the filter as soon
  // as the window is free, so a key never waits for matching and redrawing
  // rows.
  const treeFilter = useDeferredValue(filter);
  const [selected, setSelected] = useState<string | null>(null);
  const [clipboard, setClipboard] = useState<TreeClipboard | null>(null);

  // A reveal clears the filter so the revealed row can be shown.
  useEffect(() => {
    if (revealRequest) setFilter('');
  }, [revealRequest]);

  // The clipboard goes when its path is no longer inside any root.
  useEffect(() => {
    if (clipboard && !roots.some((root) => isSameOrInside(clipboard.path, root)))
      setClipboard(null);
  }, [clipboard, roots]);

  if (roots.length === 0) {
    return (
      <div className="sidebar-empty" data-tree-folder="">
        <p>{t('sidebar.emptyFolder')}</p>
        <button type="button" className="btn-secondary sidebar-empty-action" onClick={onOpenFolder}>
          <FolderOpen size={14} aria-hidden />
          {t('sidebar.openFolderBtn')}
        </button>
      </div>
    );
  }
  return (
    <div className="file-pane">
      <div className="tree-filter">
        <input
          type="search"
          className="tree-filter-input"
          placeholder={t('tree.filter')}
          aria-label={t('tree.filter')}
          value={filter}
          spellCheck={false}
          onChange={(event) => setFilter(event.target.value)}
          onFocus={() => void listWorkspaceFiles(roots, []).catch(() => undefined)}
        />
      </div>
      {roots.map((root) => (
        <WorkspaceTree
          key={root}
          locale={locale}
          root={root}
          workspaceRoots={roots}
          filter={treeFilter}
          selected={selected}
          onSelect={setSelected}
          clipboard={clipboard}
          onClipboard={setClipboard}
          activePath={activePath}
          dirTick={dirTick}
          renameRequest={renameRequest}
          revealRequest={revealRequest}
          dropTarget={dropTarget}
        />
      ))}
    </div>
  );
}
