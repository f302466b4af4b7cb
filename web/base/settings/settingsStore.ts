// The page's settings store: one in-memory object mirroring "settings.json".
// Every change writes the whole object, one save after the other, in the
// order of the changes; the back end only loads and stores the JSON.
import { hasBridge, loadAppSettings, saveAppSettings } from '../../platform';
import { migrateLegacySettings, pageLocalStorage } from './settingsMigration';
import {
  deletePath,
  readPath,
  settingPath,
  settingText,
  writePath,
  type SettingsObject,
} from './settingsPaths';

let settings: SettingsObject = {};
let loading: Promise<void> | null = null;
let saveChain: Promise<void> = Promise.resolve();
// A save is running; changes made meanwhile wait for it and are written
// together by one save of the object as it is when that save starts.
let saving = false;
let saveQueued = false;

/** True inside the program; without it the store lives in memory only. */
export function hasBackend(): boolean {
  return hasBridge();
}

function isPlainObject(value: unknown): value is SettingsObject {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/**
 * Writes a deep copy of the whole object as it is now, then the one save
 * queued meanwhile, if any. A failed save is logged and the chain goes on;
 * nothing is retried.
 */
function runSave(): Promise<void> {
  saving = true;
  const snapshot = JSON.parse(JSON.stringify(settings)) as SettingsObject;
  return saveAppSettings(snapshot)
    .then(
      () => undefined,
      (error: unknown) => {
        console.error('保存设置失败', error);
      },
    )
    .then(() => {
      if (saveQueued) {
        saveQueued = false;
        return runSave();
      }
      saving = false;
    });
}

/**
 * Saves the whole object: at once when no save runs; otherwise once after
 * the running save, with every change made until then. So a burst of
 * changes (a field saved per keystroke, a record written key by key) costs
 * two whole-file writes, not one per change, and the last state is always
 * written.
 */
export function saveSettings(): void {
  if (!hasBackend()) return;
  if (saving) {
    saveQueued = true;
    return;
  }
  saveChain = runSave();
}

/** Resolves once every save requested before this call has settled. */
export function flushSettings(): Promise<void> {
  return saveChain;
}

async function loadOnce(): Promise<void> {
  if (hasBackend()) {
    try {
      const reply = await loadAppSettings();
      if (isPlainObject(reply)) settings = reply;
    } catch (error) {
      console.error('读取设置失败，将使用默认设置', error);
    }
  }
  let changed = false;
  const recovery = settings.recovery;
  if (isPlainObject(recovery) && Object.prototype.hasOwnProperty.call(recovery, 'snapshot')) {
    delete recovery.snapshot;
    changed = true;
  }
  const storage = pageLocalStorage();
  if (storage && migrateLegacySettings(settings, storage)) changed = true;
  if (changed) saveSettings();
}

/**
 * Loads the settings file and migrates legacy local-storage keys, once per
 * page; later and concurrent calls share the first call's promise. Never
 * rejects: a failed load leaves the defaults.
 */
export function loadSettings(): Promise<void> {
  if (!loading) loading = loadOnce();
  return loading;
}

/** The text at the key's path, or null when it is not set. */
export function getSetting(key: string): string | null {
  return settingText(readPath(settings, settingPath(key)));
}

/** Stores `value` at the key's path and saves. */
export function setSetting(key: string, value: string): void {
  writePath(settings, settingPath(key), value);
  saveSettings();
}

/** Deletes the key's member (if its parents exist) and saves either way. */
export function removeSetting(key: string): void {
  deletePath(settings, settingPath(key));
  saveSettings();
}

/** A deep copy of the whole object, for diagnostics and tests. */
export function settingsSnapshot(): SettingsObject {
  return JSON.parse(JSON.stringify(settings)) as SettingsObject;
}

/** Forgets everything; only for tests, which need a fresh page each time. */
export function resetSettingsForTests(initial: SettingsObject = {}): void {
  settings = JSON.parse(JSON.stringify(initial)) as SettingsObject;
  loading = null;
  saveChain = Promise.resolve();
  saving = false;
  saveQueued = false;
}
