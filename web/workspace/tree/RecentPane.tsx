// The sidebar's Recent tab: the recent files newest first, each with its
// folder, opened by a click, with a remove button and the "recent" context
// menu.
import { X } from 'lucide-react';
import { useState } from 'react';
import { translate, type Locale } from '../../base/messages';
import { isMac, emitToast, errorMessage } from '../../base';
import { ContextMenu, menuSeparator } from '../../base/ui';
import { revealItemsInDir, writeClipboardText } from '../../platform';
import { loadFile } from '../documentIo';
import { baseName, removeRecentFile, useRecentFiles } from '..';
import { treeDelete } from './treeCommands';

/** The folder part of a path, joined with the path's own separator. */
export function recentFolder(path: string): string {
  const index = Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
  return index <= 0 ? path.slice(0, index + 1) : path.slice(0, index);
}

function showError(error: unknown): void {
  emitToast(errorMessage(error), 'error');
}

export function RecentPane({ locale, activePath }: { locale: Locale; activePath: string | null }) {
  const t = (key: string) => translate(locale, key);
  const files = useRecentFiles((state) => state.files);
  const [menu, setMenu] = useState<{ x: number; y: number; path: string } | null>(null);
  if (files.length === 0) {
    return (
      <div className="sidebar-empty">
        <p>{t('sidebar.emptyRecent')}</p>
      </div>
    );
  }
  return (
    <ul className="recent-list">
      {files.map((path) => (
        <li
          key={path}
          className={path === activePath ? 'recent-item active' : 'recent-item'}
          title={path}
          onClick={() => void loadFile(path)}
          onContextMenu={(event) => {
            event.preventDefault();
            setMenu({ x: event.clientX, y: event.clientY, path });
          }}
        >
          <span className="recent-text">
            <span className="recent-name">{baseName(path)}</span>
            <span className="recent-dir">{recentFolder(path)}</span>
          </span>
          <button
            type="button"
            className="recent-remove"
            title={t('sidebar.removeRecent')}
            aria-label={t('sidebar.removeRecent')}
            onClick={(event) => {
              event.stopPropagation();
              removeRecentFile(path);
            }}
          >
            <X size={12} />
          </button>
        </li>
      ))}
      {menu ? (
        <ContextMenu
          x={menu.x}
          y={menu.y}
          variant="tree"
          onClose={() => setMenu(null)}
          items={[
            {
              label: t('tree.open'),
              shortcut: 'Enter',
              accelerator: 'Enter',
              onClick: () => void loadFile(menu.path),
            },
            menuSeparator,
            {
              label: t('tree.copyAbsolutePath'),
              onClick: () => writeClipboardText(menu.path).catch(showError),
            },
            {
              label: t('tree.revealInExplorer'),
              onClick: () => revealItemsInDir(menu.path).catch(showError),
            },
            menuSeparator,
            {
              label: t('tree.delete'),
              shortcut: isMac ? '⌫' : 'Delete',
              accelerator: isMac ? 'Backspace' : 'Delete',
              danger: true,
              onClick: () => void treeDelete(menu.path, false),
            },
            menuSeparator,
            { label: t('sidebar.removeRecent'), onClick: () => removeRecentFile(menu.path) },
          ]}
        />
      ) : null}
    </ul>
  );
}
