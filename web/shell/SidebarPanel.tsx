// The sidebar's content: the Files, Outline and Recent tabs. The outline
// follows the active document; the file trees and the recent list are the
// workspace's, handed in as two panes (`filesPane`, `recentPane`); without
// one, its empty state shows.
import { FolderOpen } from 'lucide-react';
import type { ReactNode } from 'react';
import { type Locale, translate } from '../base/messages';
import type { SidebarTab } from '../base/settings';
import type { Heading } from '../base/markdown';
import { OutlinePanel } from '../workspace';

export interface SidebarPanelProps {
  locale: Locale;
  tab: SidebarTab;
  onTab(tab: SidebarTab): void;
  headings: readonly Heading[];
  activeHeading: number | null;
  onJump(line: number): void;
  onOpenFolder(): void;
  filesPane?: ReactNode;
  recentPane?: ReactNode;
}

const tabKeys: readonly [SidebarTab, string][] = [
  ['files', 'sidebar.files'],
  ['outline', 'sidebar.outline'],
  ['recent', 'sidebar.recent'],
];

export function SidebarPanel({
  locale,
  tab,
  onTab,
  headings,
  activeHeading,
  onJump,
  onOpenFolder,
  filesPane,
  recentPane,
}: SidebarPanelProps) {
  const t = (key: string) => translate(locale, key);
  let pane: ReactNode;
  if (tab === 'outline') {
    pane = (
      <OutlinePanel
        locale={locale}
        headings={headings}
        activeIndex={activeHeading}
        onJump={onJump}
      />
    );
  } else if (tab === 'files') {
    pane = filesPane ?? (
      <div className="sidebar-empty">
        <p>{t('sidebar.emptyFolder')}</p>
        <button type="button" className="btn-secondary sidebar-empty-action" onClick={onOpenFolder}>
          <FolderOpen size={14} aria-hidden />
          {t('sidebar.openFolderBtn')}
        </button>
      </div>
    );
  } else {
    pane = recentPane ?? (
      <div className="sidebar-empty">
        <p>{t('sidebar.emptyRecent')}</p>
      </div>
    );
  }
  return (
    <aside className="sidebar">
      <div className="sidebar-tabs" role="tablist">
        {tabKeys.map(([id, key]) => (
          <button
            key={id}
            type="button"
            role="tab"
            aria-selected={tab === id}
            className={tab === id ? 'sidebar-tab is-active' : 'sidebar-tab'}
            onClick={() => onTab(id)}
          >
            {t(key)}
          </button>
        ))}
      </div>
      <div className="sidebar-content">{pane}</div>
    </aside>
  );
}
