// The App's entry points into features that arrive with their own modules:
// the settings and shortcuts dialogs, find, quick open and workspace search,
// update checks and the workspace folders. Each module registers its
// opener here; until one has, its menu entries say plainly (in the
// interface language) that it is not available yet instead of doing nothing.
import { getLocale, translate } from './messages';
import { emitToast } from './toast';

export type SettingsCategory = 'general' | 'appearance' | (string & {});

export interface ShellFeatures {
  /** Opens the settings dialog; without a category on the one it last showed. */
  openSettings(category?: SettingsCategory): void;
  /**
   * Opens the find dialog, with replace or without, seeded with `query`.
   * While it is open already, `replace` switches it to replace mode and its
   * query stays.
   */
  openFind(replace: boolean, query: string): void;
  openQuickOpen(): void;
  openGlobalSearch(): void;
  openShortcuts(): void;
  checkUpdates(): void;
  /** Asks for folders and adds them to the workspace. */
  openFolder(): void;
}

/** The message saying that a feature is not available yet. */
const unavailableKeys: Record<keyof ShellFeatures, string> = {
  openSettings: 'unavailable.settings',
  openFind: 'unavailable.find',
  openQuickOpen: 'unavailable.quickOpen',
  openGlobalSearch: 'unavailable.globalSearch',
  openShortcuts: 'unavailable.shortcuts',
  checkUpdates: 'unavailable.checkUpdates',
  openFolder: 'unavailable.workspace',
};

let registered: Partial<ShellFeatures> = {};

/** Registers (or with null removes) a feature module's openers. */
export function registerShellFeatures(features: Partial<ShellFeatures> | null): void {
  registered = features === null ? {} : { ...registered, ...features };
}

function feature<K extends keyof ShellFeatures>(name: K): ShellFeatures[K] {
  return ((...args: unknown[]) => {
    const opener = registered[name] as ((...a: unknown[]) => void) | undefined;
    if (opener) opener(...args);
    else emitToast(translate(getLocale(), unavailableKeys[name]), 'error');
  }) as ShellFeatures[K];
}

/** The features as the App calls them. */
export const shellFeatures: ShellFeatures = {
  openSettings: feature('openSettings'),
  openFind: feature('openFind'),
  openQuickOpen: feature('openQuickOpen'),
  openGlobalSearch: feature('openGlobalSearch'),
  openShortcuts: feature('openShortcuts'),
  checkUpdates: feature('checkUpdates'),
  openFolder: feature('openFolder'),
};
