// The document tabs: one tab per open document with its dirty and error
// marks and a close button, the new-document button, arrow-key navigation
// between tabs, and the tab context menu.
import { Plus, X } from 'lucide-react';
import {
  useEffect,
  useLayoutEffect,
  useRef,
  useState,
  type KeyboardEvent,
  type MouseEvent,
} from 'react';
import { createPortal } from 'react-dom';
import { translate, type Locale } from '../base/messages';
import type { DocumentTab } from '../workspace';
import { ContextMenu } from '../base/ui';
import { tabContextMenuItems, tabKeyTarget, tabLabel } from './tabBarRules';
import { hasEditorPanel } from './welcome';

export interface TabBarProps {
  tabs: readonly DocumentTab[];
  activeId: string;
  locale: Locale;
  onSelect(id: string): void;
  onClose(id: string): void;
  onCloseMany(ids: string[]): void;
  onNew(): void;
  onCopyPath(path: string): void;
}

interface TabMenu {
  tabId: string;
  x: number;
  y: number;
}

/** Scrolls the tab list `list` the least that shows its selected tab whole. */
function showSelectedTab(list: HTMLElement): void {
  list
    .querySelector<HTMLElement>('.document-tab.is-active')
    ?.scrollIntoView?.({ block: 'nearest', inline: 'nearest' });
}

export function TabBar({
  tabs,
  activeId,
  locale,
  onSelect,
  onClose,
  onCloseMany,
  onNew,
  onCopyPath,
}: TabBarProps) {
  const t = (key: string, params?: Record<string, string>) => translate(locale, key, params);
  const listRef = useRef<HTMLDivElement>(null);
  const [menu, setMenu] = useState<TabMenu | null>(null);
  const idsKey = tabs.map((tab) => tab.id).join('\n');

  // Keep the selected tab in view whenever the selection or the set of tabs
  // changes. A list that has just mounted starts scrolled to its first tab,
  // so with that one selected there is nothing to scroll, and asking would
  // lay out the whole window before its first frame (most of the App's first
  // frame, measured).
  const mounted = useRef(false);
  const firstId = tabs[0]?.id;
  useLayoutEffect(() => {
    const justMounted = !mounted.current;
    mounted.current = true;
    if (justMounted && firstId === activeId) return;
    if (listRef.current) showSelectedTab(listRef.current);
  }, [activeId, idsKey, firstId]);

  // A narrower list (the window made smaller, the sidebar made wider) can
  // leave the selected tab outside it: the list keeps that tab in view when
  // its own width changes. The first report, of the width it starts with,
  // asks for nothing.
  useEffect(() => {
    const list = listRef.current;
    if (!list || typeof ResizeObserver !== 'function') return undefined;
    let width: number | null = null;
    const observer = new ResizeObserver((entries) => {
      const next = entries[entries.length - 1].contentRect.width;
      const changed = width !== null && next !== width;
      width = next;
      if (changed) showSelectedTab(list);
    });
    observer.observe(list);
    return () => observer.disconnect();
  }, []);

  // The menu belongs to its tab: gone with it.
  const menuTabExists = menu !== null && tabs.some((tab) => tab.id === menu.tabId);
  useEffect(() => {
    if (menu !== null && !menuTabExists) setMenu(null);
  }, [menu, menuTabExists]);

  const onKeyDown = (event: KeyboardEvent<HTMLButtonElement>, index: number) => {
    const target = tabKeyTarget(event.key, index, tabs.length);
    if (target === null) return;
    event.preventDefault();
    const id = tabs[target].id;
    onSelect(id);
    requestAnimationFrame(() => document.getElementById(`tab-${id}`)?.focus());
  };

  const openMenu = (event: MouseEvent<HTMLDivElement>, tabId: string) => {
    event.preventDefault();
    event.stopPropagation();
    let { clientX: x, clientY: y } = event;
    if (x === 0 && y === 0) {
      const rect = event.currentTarget.getBoundingClientRect();
      x = rect.left;
      y = rect.bottom;
    }
    setMenu({ tabId, x, y });
  };

  return (
    <div className="document-tabs">
      <div
        className="document-tab-list"
        role="tablist"
        aria-label={t('tabs.documents')}
        ref={listRef}
        onScroll={() => setMenu(null)}
      >
        {tabs.map((tab, index) => {
          const active = tab.id === activeId;
          const label = tabLabel(tab, locale);
          const errorLabel =
            tab.externalStatus === 'conflict'
              ? t('error.externalConflict')
              : t('error.externalFileMissing');
          return (
            <div
              key={tab.id}
              className={active ? 'document-tab is-active' : 'document-tab'}
              onContextMenu={(event) => openMenu(event, tab.id)}
            >
              <button
                type="button"
                role="tab"
                id={`tab-${tab.id}`}
                className="document-tab-button"
                aria-selected={active}
                aria-controls={hasEditorPanel(tab) ? `panel-${tab.id}` : undefined}
                tabIndex={active ? 0 : -1}
                title={tab.path ?? label}
                onClick={() => onSelect(tab.id)}
                onKeyDown={(event) => onKeyDown(event, index)}
              >
                <span className="document-tab-name">{label}</span>
                {tab.externalStatus ? (
                  <span className="document-tab-error" aria-label={errorLabel} title={errorLabel}>
                    ●
                  </span>
                ) : null}
                {tab.dirty ? (
                  <span className="document-tab-dirty" aria-label={t('tabs.unsaved')}>
                    ●
                  </span>
                ) : null}
              </button>
              {/* A tab list holds only tabs: the close button is for the pointer
                  (the keyboard closes with the Close File shortcut and the tab's menu). */}
              <button
                type="button"
                className="document-tab-close"
                tabIndex={-1}
                aria-hidden
                aria-label={t('tabs.close', { name: label })}
                title={t('tabs.close', { name: label })}
                onClick={(event) => {
                  event.stopPropagation();
                  onClose(tab.id);
                }}
              >
                <X size={13} strokeWidth={1.75} aria-hidden />
              </button>
            </div>
          );
        })}
      </div>
      <button
        type="button"
        className="document-tab-new"
        title={t('tabs.new')}
        aria-label={t('tabs.new')}
        onClick={onNew}
      >
        <Plus size={15} strokeWidth={1.75} aria-hidden />
      </button>
      {menu && menuTabExists
        ? createPortal(
            <ContextMenu
              x={menu.x}
              y={menu.y}
              items={tabContextMenuItems(tabs, menu.tabId, locale, {
                onClose,
                onCloseMany,
                onCopyPath,
              })}
              onClose={() => setMenu(null)}
            />,
            document.body,
          )
        : null}
    </div>
  );
}
