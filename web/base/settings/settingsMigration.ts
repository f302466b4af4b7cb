// One-time move of settings that older versions kept in local storage into
// the settings object.
import { hasPath, settingPath, writePath, type SettingsObject } from './settingsPaths';
import { preferenceNames } from './preferenceTable';

/** The 37 legacy local-storage keys, in the order they are migrated. */
export const legacyMigrationKeys: readonly string[] = [
  'vorlane.locale',
  'parvex.theme',
  'parvex.markdownTheme',
  'parvex.customCss',
  'parvex.lastFolder',
  'parvex.workspaceFolders',
  'parvex.lastFile',
  'parvex.sidebarTab',
  'parvex.recent',
  ...preferenceNames.map((name) => `parvex.${name}`),
  'parvex.treeExpansion',
];

/** A retired local-storage item that is dropped without being copied. */
export const retiredStorageKeys: readonly string[] = ['parvex.sessionRecovery'];

/** The minimal local-storage surface the migration needs. */
export type LegacyStorage = Pick<Storage, 'getItem' | 'removeItem'>;

/**
 * Copies each legacy item whose path is still unset into `settings` as text,
 * removes every legacy item (copied or not) and the retired ones, and tells
 * whether the object changed.
 */
export function migrateLegacySettings(settings: SettingsObject, storage: LegacyStorage): boolean {
  let changed = false;
  for (const key of legacyMigrationKeys) {
    const item = storage.getItem(key);
    if (item !== null) {
      const path = settingPath(key);
      if (!hasPath(settings, path)) {
        writePath(settings, path, item);
        changed = true;
      }
    }
    storage.removeItem(key);
  }
  for (const key of retiredStorageKeys) storage.removeItem(key);
  return changed;
}

/** The page's local storage, or null where it is missing or refused. */
export function pageLocalStorage(): Storage | null {
  try {
    return typeof window !== 'undefined' && window.localStorage ? window.localStorage : null;
  } catch {
    return null;
  }
}
