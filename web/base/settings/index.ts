// The settings store's public face: load, get, set, remove and flush, the
// typed preferences, the legacy migration, the editor variables and the
// Markdown theme list.
import {
  flushSettings,
  getSetting,
  hasBackend,
  loadSettings,
  removeSetting,
  saveSettings,
  setSetting,
} from './settingsStore';

export {
  flushSettings,
  getSetting,
  hasBackend,
  loadSettings,
  removeSetting,
  saveSettings,
  setSetting,
  settingsSnapshot,
  resetSettingsForTests,
} from './settingsStore';
export {
  legacySettingPaths,
  settingPath,
  readPath,
  writePath,
  deletePath,
  type SettingsObject,
} from './settingsPaths';
export {
  legacyMigrationKeys,
  retiredStorageKeys,
  migrateLegacySettings,
  type LegacyStorage,
} from './settingsMigration';
export * from './preferences';
export { storedSidebarTab, storeSidebarTab } from './sidebarTabSetting';
export * from './markdownThemes';
export {
  applyEditorCssVars,
  editorCssVars,
  feedsEditorCssVars,
  bodyFontStacks,
  monoFontStacks,
  editorMaxWidths,
} from './editorCssVars';

/** The store's operations as one object, for callers that prefer `appSettings.get(...)`. */
export const appSettings = {
  load: loadSettings,
  get: getSetting,
  set: setSetting,
  remove: removeSetting,
  save: saveSettings,
  flush: flushSettings,
  hasBackend,
} as const;
