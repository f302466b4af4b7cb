// The tab bar's pure rules: which tab a navigation key selects, the tab's
// label, and the items of the tab context menu.
import { translate, type Locale } from '../base/messages';
import type { DocumentTab } from '../workspace';
import { menuSeparator, type ContextMenuItem } from '../base/ui';
import { displayName } from './windowTitle';

/**
 * The index a key moves the selection to from `index` among `count` tabs:
 * ArrowRight and ArrowLeft step with wrap-around, Home and End jump to the
 * ends; any other key (or no tabs) gives null.
 */
export function tabKeyTarget(key: string, index: number, count: number): number | null {
  if (count <= 0) return null;
  switch (key) {
    case 'ArrowRight':
      return (index + 1) % count;
    case 'ArrowLeft':
      return (index - 1 + count) % count;
    case 'Home':
      return 0;
    case 'End':
      return count - 1;
    default:
      return null;
  }
}

/** The tab's label: its file name, or the untitled name. */
export function tabLabel(tab: Pick<DocumentTab, 'path'>, locale: Locale): string {
  return tab.path === null ? translate(locale, 'title.untitled') : displayName(tab.path);
}

export interface TabMenuHandlers {
  onClose(id: string): void;
  onCloseMany(ids: string[]): void;
  onCopyPath(path: string): void;
}

/**
 * The context menu of one tab: copy its path (disabled without one); close
 * it; close the others, those to its left, those to its right (each
 * disabled when there are none); close all. Ids go in tab order.
 */
export function tabContextMenuItems(
  tabs: readonly Pick<DocumentTab, 'id' | 'path'>[],
  tabId: string,
  locale: Locale,
  handlers: TabMenuHandlers,
): ContextMenuItem[] {
  const t = (key: string) => translate(locale, key);
  const index = tabs.findIndex((tab) => tab.id === tabId);
  if (index === -1) return [];
  const path = tabs[index].path;
  const ids = tabs.map((tab) => tab.id);
  const others = ids.filter((id) => id !== tabId);
  const left = ids.slice(0, index);
  const right = ids.slice(index + 1);
  return [
    {
      label: t('tree.copyAbsolutePath'),
      disabled: path === null,
      onClick: () => {
        if (path !== null) handlers.onCopyPath(path);
      },
    },
    menuSeparator,
    { label: t('tabs.closeCurrent'), onClick: () => handlers.onClose(tabId) },
    {
      label: t('tabs.closeOthers'),
      disabled: others.length === 0,
      onClick: () => handlers.onCloseMany(others),
    },
    {
      label: t('tabs.closeLeft'),
      disabled: left.length === 0,
      onClick: () => handlers.onCloseMany(left),
    },
    {
      label: t('tabs.closeRight'),
      disabled: right.length === 0,
      onClick: () => handlers.onCloseMany(right),
    },
    menuSeparator,
    { label: t('tabs.closeAll'), onClick: () => handlers.onCloseMany(ids) },
  ];
}
