// Logical setting keys and their places in the settings object, and the
// plain path operations on that object.

/** A JSON object whose leaves are (normally) strings. */
export type SettingsObject = Record<string, unknown>;

/** The keys that live somewhere other than their own dotted name. */
export const legacySettingPaths: Readonly<Record<string, string>> = {
  'vorlane.locale': 'locale',
  'parvex.theme': 'appearance.colorTheme',
  'parvex.markdownTheme': 'appearance.markdownTheme',
  'parvex.customCss': 'appearance.customCssPath',
  'parvex.lastFolder': 'workspace.lastFolder',
  'parvex.workspaceFolders': 'workspace.folders',
  'parvex.lastFile': 'workspace.lastFile',
  'parvex.sidebarTab': 'workspace.sidebarTab',
  'parvex.recent': 'workspace.recentFiles',
  'parvex.treeExpansion': 'workspace.treeExpansion',
};

/**
 * The path of a logical key: its own row above, else "preferences." + the
 * rest for any other "parvex." key, else the key itself; split at dots.
 */
export function settingPath(key: string): string[] {
  const mapped = Object.prototype.hasOwnProperty.call(legacySettingPaths, key)
    ? legacySettingPaths[key]
    : key.startsWith('parvex.')
      ? `preferences.${key.slice('parvex.'.length)}`
      : key;
  return mapped.split('.');
}

function isPlainObject(value: unknown): value is SettingsObject {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** The value at `path`, or undefined when a member on the way is missing or not an object. */
export function readPath(root: SettingsObject, path: readonly string[]): unknown {
  let node: unknown = root;
  for (const segment of path) {
    if (!isPlainObject(node) || !Object.prototype.hasOwnProperty.call(node, segment)) {
      return undefined;
    }
    node = node[segment];
  }
  return node;
}

/** Whether `path` has a member at all (a JSON null counts as present). */
export function hasPath(root: SettingsObject, path: readonly string[]): boolean {
  return readPath(root, path) !== undefined;
}

/**
 * Assigns `value` at `path`. A parent that is missing, not an object or an
 * array is replaced by an empty object first.
 */
export function writePath(root: SettingsObject, path: readonly string[], value: unknown): void {
  let node = root;
  for (const segment of path.slice(0, -1)) {
    const next = node[segment];
    if (!isPlainObject(next)) node[segment] = {};
    node = node[segment] as SettingsObject;
  }
  node[path[path.length - 1]] = value;
}

/**
 * Deletes the member at `path`. Does nothing when a parent is missing, not
 * an object or an array; parents left empty stay.
 */
export function deletePath(root: SettingsObject, path: readonly string[]): void {
  let node: unknown = root;
  for (const segment of path.slice(0, -1)) {
    if (!isPlainObject(node)) return;
    node = node[segment];
  }
  if (isPlainObject(node)) delete node[path[path.length - 1]];
}

/**
 * A stored value as the text readers expect: null for not set or JSON null,
 * strings unchanged, numbers and booleans as their text, and objects or
 * arrays (only in hand-edited files) as their JSON text.
 */
export function settingText(value: unknown): string | null {
  if (value === undefined || value === null) return null;
  if (typeof value === 'string') return value;
  if (typeof value === 'object') return JSON.stringify(value);
  return String(value);
}
