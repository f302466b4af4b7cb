// The eighteen window actions whose keys a person can change: the
// accelerator text ("Mod+Shift+S"), how a key event becomes that text, the
// default and reserved keys, and the map stored as "parvex.shortcuts".
// Editing, formatting and tree keys are fixed and live with their features.
import { isMac } from './platformDetection';
import { getSetting, setSetting } from './settings';

export const shortcutActions = [
  'new',
  'open',
  'save',
  'saveAs',
  'closeFile',
  'reopenClosed',
  'quickOpen',
  'settings',
  'find',
  'findReplace',
  'globalSearch',
  'toggleSidebar',
  'toggleMode',
  'focusMode',
  'typewriterMode',
  'fullscreen',
  'zoomIn',
  'zoomOut',
] as const;

/** One of the changeable actions; their order decides which wins a shared key. */
export type ShortcutAction = (typeof shortcutActions)[number];

/** Every action with its accelerator. */
export type ShortcutMap = Record<ShortcutAction, string>;

export const shortcutsKey = 'parvex.shortcuts';

/** The message key naming each action. */
export const shortcutLabelKeys: Readonly<Record<ShortcutAction, string>> = {
  new: 'shortcuts.new',
  open: 'shortcuts.open',
  save: 'shortcuts.save',
  saveAs: 'shortcuts.saveAs',
  closeFile: 'shortcuts.closeFile',
  reopenClosed: 'shortcuts.reopenClosed',
  quickOpen: 'shortcuts.quickOpen',
  settings: 'shortcuts.settings',
  find: 'shortcuts.find',
  findReplace: 'shortcuts.findReplace',
  globalSearch: 'shortcuts.globalSearch',
  toggleSidebar: 'shortcuts.sidebar',
  toggleMode: 'shortcuts.toggleMode',
  focusMode: 'shortcuts.focus',
  typewriterMode: 'shortcuts.typewriter',
  fullscreen: 'shortcuts.fullscreen',
  zoomIn: 'shortcuts.zoomIn',
  zoomOut: 'shortcuts.zoomOut',
};

const commonDefaults: ShortcutMap = {
  new: 'Mod+N',
  open: 'Mod+O',
  save: 'Mod+S',
  saveAs: 'Mod+Shift+S',
  closeFile: 'Mod+W',
  reopenClosed: 'Mod+Shift+T',
  quickOpen: 'Mod+P',
  settings: 'Mod+,',
  find: 'Mod+F',
  findReplace: 'Mod+H',
  globalSearch: 'Mod+Shift+F',
  toggleSidebar: 'Mod+Shift+L',
  toggleMode: 'Mod+/',
  focusMode: 'F8',
  typewriterMode: 'F9',
  fullscreen: 'F11',
  zoomIn: 'Mod+=',
  zoomOut: 'Mod+-',
};

/** A fresh copy of the default map for the platform (macOS differs in two keys). */
export function defaultShortcuts(mac: boolean = isMac): ShortcutMap {
  return mac
    ? { ...commonDefaults, findReplace: 'Mod+Alt+F', fullscreen: 'Mod+Ctrl+F' }
    : { ...commonDefaults };
}

export interface ReservedShortcut {
  accelerator: string;
  /** Message key of what the key does, named when a recording is refused. */
  labelKey: string;
}

/** Keys no action may take: editing and formatting keys, and the tree's. */
export function reservedShortcuts(mac: boolean = isMac): readonly ReservedShortcut[] {
  const entries: Array<[string, string]> = [
    ['Mod+Z', 'shortcuts.undo'],
    ['Mod+Shift+Z', 'shortcuts.redo'],
    ...(mac ? [] : ([['Mod+Y', 'shortcuts.redo']] as Array<[string, string]>)),
    ['Mod+X', 'menu.cut'],
    ['Mod+C', 'menu.copy'],
    ['Mod+V', 'menu.paste'],
    ['Mod+Shift+V', 'shortcuts.pastePlain'],
    ['Mod+A', 'menu.selectAll'],
    ['Mod+B', 'shortcuts.bold'],
    ['Mod+I', 'shortcuts.italic'],
    ['Mod+K', 'shortcuts.link'],
    ['Mod+Shift+K', 'shortcuts.codeBlock'],
    ['Mod+T', 'shortcuts.table'],
    ['Mod+Shift+I', 'shortcuts.image'],
    ['Mod+Shift+M', 'menu.mathBlock'],
    ['F2', 'tree.rename'],
    ['F5', 'tree.refresh'],
  ];
  return entries.map(([accelerator, labelKey]) => ({ accelerator, labelKey }));
}

/** The reserved entry holding this accelerator, or null. */
export function findReservedShortcut(
  accelerator: string,
  mac: boolean = isMac,
): ReservedShortcut | null {
  return reservedShortcuts(mac).find((entry) => entry.accelerator === accelerator) ?? null;
}

/** What `eventToAccelerator` reads of a key event. */
export interface KeyEventLike {
  key: string;
  code: string;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
  isComposing?: boolean;
  keyCode?: number;
}

const codeKeys: Readonly<Record<string, string>> = {
  Comma: ',',
  Period: '.',
  Slash: '/',
  Semicolon: ';',
  Quote: "'",
  BracketLeft: '[',
  BracketRight: ']',
  Backslash: '\\',
  Backquote: '`',
  Minus: '-',
  Equal: '=',
};

const keyNames: Readonly<Record<string, string>> = {
  ' ': 'Space',
  ArrowUp: 'Up',
  ArrowDown: 'Down',
  ArrowLeft: 'Left',
  ArrowRight: 'Right',
};

// AltGraph too: on Linux the right Alt key of many layouts reports it alone.
const modifierKeys: ReadonlySet<string> = new Set(['Control', 'Alt', 'Shift', 'Meta', 'AltGraph']);

/**
 * The accelerator of a key event, or null for a modifier alone and for any
 * key of an IME composition (a key that picks a candidate is no shortcut).
 * Letters and digits come from the physical key, so shortcuts keep their
 * place on other layouts; Shift with the "+" of the equals key and the
 * keypad's plus both count as "=" ("Mod+=").
 */
export function eventToAccelerator(event: KeyEventLike, mac: boolean = isMac): string | null {
  if (event.isComposing || event.keyCode === 229) return null;
  const keyName = keyNames[event.key] ?? event.key;
  if (modifierKeys.has(keyName) || keyName === '') return null;
  const code = event.code;
  let main: string;
  if (/^Key[A-Z]$/.test(code)) main = code.slice(3);
  else if (/^Digit[0-9]$/.test(code)) main = code.slice(5);
  else if (Object.prototype.hasOwnProperty.call(codeKeys, code)) main = codeKeys[code];
  else main = keyName.length === 1 ? keyName.toUpperCase() : keyName;
  const parts: string[] = [];
  if (mac ? event.metaKey : event.ctrlKey) parts.push('Mod');
  if (mac ? event.ctrlKey : event.metaKey) parts.push(mac ? 'Ctrl' : 'Meta');
  if (event.altKey) parts.push('Alt');
  if (event.shiftKey && !(code === 'Equal' && event.key === '+')) parts.push('Shift');
  if (main === '+') main = '=';
  parts.push(main);
  return parts.join('+');
}

const functionKey = /^F([1-9]|1[0-2])$/;

/**
 * Whether an accelerator may be stored: some part before the main key is a
 * modifier other than Shift, or the main key is F1–F12. So "Shift+A", "A"
 * and "Tab" are refused; "F8", "Shift+F5" and "Alt+X" are taken. A text
 * with an empty part ("Mod+") is refused too.
 */
export function isValidAccelerator(text: string): boolean {
  if (typeof text !== 'string' || text === '') return false;
  const parts = text.split('+');
  if (parts.some((part) => part === '')) return false;
  const main = parts[parts.length - 1];
  return parts.slice(0, -1).some((part) => part !== 'Shift') || functionKey.test(main);
}

/** Whether the event's accelerator is exactly `accelerator`. */
export function matchesShortcut(
  event: KeyEventLike,
  accelerator: string,
  mac: boolean = isMac,
): boolean {
  return eventToAccelerator(event, mac) === accelerator;
}

/** The first action other than `action` that holds `accelerator`, or null. */
export function findShortcutConflict(
  map: ShortcutMap,
  action: ShortcutAction,
  accelerator: string,
): ShortcutAction | null {
  return shortcutActions.find((other) => other !== action && map[other] === accelerator) ?? null;
}

const macSymbols: Readonly<Record<string, string>> = {
  Mod: '⌘',
  Ctrl: '⌃',
  Alt: '⌥',
  Shift: '⇧',
};

/** The accelerator as a person reads it: "⌘⇧S" on macOS, "Ctrl+Shift+S" elsewhere. */
export function formatAccelerator(text: string, mac: boolean = isMac): string {
  const parts = text.split('+');
  if (mac) return parts.map((part) => macSymbols[part] ?? part).join('');
  return parts.map((part) => (part === 'Mod' ? 'Ctrl' : part === 'Meta' ? 'Win' : part)).join('+');
}

/** The accelerator in the native menu's notation ("CmdOrCtrl+Shift+S"). */
export function toNativeAccelerator(text: string): string {
  return text
    .split('+')
    .map((part) => (part === 'Mod' ? 'CmdOrCtrl' : part === 'Meta' ? 'Super' : part))
    .join('+');
}

function parseStoredMap(text: string): Record<string, unknown> | null {
  try {
    const value: unknown = JSON.parse(text);
    return typeof value === 'object' && value !== null && !Array.isArray(value)
      ? (value as Record<string, unknown>)
      : null;
  } catch {
    return null;
  }
}

/**
 * Puts back the default of every action whose accelerator is reserved or
 * also held by another action, until no clash is left. Of actions sharing
 * a key, those still on their default keep it. Ends: each round puts back
 * at least one changed key, and the defaults never clash.
 */
function withoutClashes(map: ShortcutMap, defaults: ShortcutMap, mac: boolean): ShortcutMap {
  const result = { ...map };
  for (const action of shortcutActions) {
    if (findReservedShortcut(result[action], mac)) result[action] = defaults[action];
  }
  for (;;) {
    const holders = new Map<string, ShortcutAction[]>();
    for (const action of shortcutActions) {
      const list = holders.get(result[action]) ?? [];
      list.push(action);
      holders.set(result[action], list);
    }
    let changed = false;
    for (const list of holders.values()) {
      if (list.length < 2) continue;
      for (const action of list) {
        if (result[action] !== defaults[action]) {
          result[action] = defaults[action];
          changed = true;
        }
      }
    }
    if (!changed) return result;
  }
}

/**
 * The stored map: every action takes its stored text when that is a valid
 * accelerator, else its default; unknown members are dropped; a text that is
 * not a JSON object gives the defaults. A reserved key, or one two actions
 * hold, goes back to its default as well. Nothing is written back.
 */
export function loadShortcuts(mac: boolean = isMac): ShortcutMap {
  const defaults = defaultShortcuts(mac);
  const text = getSetting(shortcutsKey);
  if (text === null) return defaults;
  const stored = parseStoredMap(text);
  if (stored === null) return defaults;
  const map = { ...defaults };
  for (const action of shortcutActions) {
    const value = Object.prototype.hasOwnProperty.call(stored, action) ? stored[action] : null;
    if (typeof value === 'string' && isValidAccelerator(value)) map[action] = value;
  }
  return withoutClashes(map, defaults, mac);
}

/** Stores the map's JSON text (which saves the settings file). */
export function saveShortcuts(map: ShortcutMap): void {
  const ordered = Object.fromEntries(shortcutActions.map((action) => [action, map[action]]));
  setSetting(shortcutsKey, JSON.stringify(ordered));
}

/**
 * The lookup the window's key handler uses: accelerator → the first action
 * (in list order) that holds it.
 */
export function shortcutTable(map: ShortcutMap): ReadonlyMap<string, ShortcutAction> {
  const table = new Map<string, ShortcutAction>();
  for (const action of shortcutActions) {
    if (!table.has(map[action])) table.set(map[action], action);
  }
  return table;
}
