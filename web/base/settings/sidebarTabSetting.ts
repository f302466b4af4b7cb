// The sidebar tab the person last picked ("parvex.sidebarTab").
import { getDefaultSidebarTab, sidebarTabs, type SidebarTab } from './preferences';
import { getSetting, setSetting } from './settingsStore';

const sidebarTabKey = 'parvex.sidebarTab';

/** The stored tab; any other value gives the `defaultSidebarTab` preference. */
export function storedSidebarTab(): SidebarTab {
  const value = getSetting(sidebarTabKey);
  return (sidebarTabs as readonly string[]).includes(value ?? '')
    ? (value as SidebarTab)
    : getDefaultSidebarTab();
}

export function storeSidebarTab(tab: SidebarTab): void {
  setSetting(sidebarTabKey, tab);
}
