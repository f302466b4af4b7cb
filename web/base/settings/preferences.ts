// Typed access to the preferences of the table (preferenceTable.ts): each
// name's logical key, reading with the row's accepted values and default,
// and writing in the stored form. Invalid stored values read as the default
// and stay in the object until the preference is written again.
import {
  preferenceNames,
  preferenceRow,
  preferenceTable,
  type PreferenceName,
  type PreferenceRow,
  type PreferenceValue,
  type PreferencesWhere,
} from './preferenceTable';
import { getSetting, setSetting } from './settingsStore';

export {
  preferenceNames,
  preferenceTable,
  type PreferenceName,
  type PreferenceValue,
  type PreferenceValues,
  type PreferencePage,
  type PreferenceRow,
  type ShownPreferenceName,
  type PreferenceOnPage,
  type PreferencesWhere,
  SIDEBAR_MIN_WIDTH,
  SIDEBAR_MAX_WIDTH,
  SIDEBAR_DEFAULT_WIDTH,
  SIDEBAR_COLLAPSE_THRESHOLD,
} from './preferenceTable';

/** The logical key of each preference: "parvex." + its name. */
export const prefKeys = Object.fromEntries(
  preferenceNames.map((name) => [name, `parvex.${name}`]),
) as { readonly [N in PreferenceName]: `parvex.${N}` };

/** "on" reads as true, "off" as false, anything else (or nothing) as the default. */
export function boolPref(key: string, fallback = true): boolean {
  const text = getSetting(key);
  if (text === 'on') return true;
  if (text === 'off') return false;
  return fallback;
}

/** Stores "on" or "off". */
export function setBoolPref(key: string, value: boolean): void {
  setSetting(key, value ? 'on' : 'off');
}

/**
 * The stored text as a number when it lies inside [min, max] (fraction kept,
 * surrounding white space ignored, the empty text counting as 0); anything
 * else gives the default. Out-of-range values are not clamped.
 */
export function numberPref(key: string, min: number, max: number, fallback: number): number {
  const text = getSetting(key);
  if (text === null) return fallback;
  const value = Number(text);
  return Number.isFinite(value) && value >= min && value <= max ? value : fallback;
}

/** Stores the number's text as the page writes it ("15", "1.75"). */
export function setNumberPref(key: string, value: number): void {
  setSetting(key, String(value));
}

function readRow(key: string, row: PreferenceRow): unknown {
  switch (row.type) {
    case 'switch':
      return boolPref(key, row.default);
    case 'number':
      return numberPref(key, row.min, row.max, row.default);
    case 'choice': {
      const text = getSetting(key);
      return text !== null && row.choices.includes(text) ? text : row.default;
    }
    case 'text':
      // Any stored text, the empty text included; the default only when nothing is stored.
      return getSetting(key) ?? row.default;
  }
}

/** A preference's value as stored, or its default when the stored value is not accepted. */
export function readPreference<N extends PreferenceName>(name: N): PreferenceValue<N> {
  return readRow(prefKeys[name], preferenceRow(name)) as PreferenceValue<N>;
}

/**
 * Stores a preference: a switch as "on" or "off", a number as its text
 * (clamped first only where the row says so), a choice or text as it is.
 */
export function writePreference<N extends PreferenceName>(
  name: N,
  value: PreferenceValue<N>,
): void {
  const row = preferenceRow(name);
  const key = prefKeys[name];
  if (row.type === 'switch') setBoolPref(key, value as boolean);
  else if (row.type === 'number') {
    const number = value as number;
    setNumberPref(key, row.clampOnWrite ? Math.min(row.max, Math.max(row.min, number)) : number);
  } else setSetting(key, value as string);
}

type Choices<N extends PreferenceName> = readonly PreferenceValue<N>[];

export type EditorWidthPreset = PreferenceValue<'editorWidthPreset'>;
export type EditorMode = PreferenceValue<'defaultEditorMode'>;
export type FontFamilyChoice = PreferenceValue<'fontFamily'>;
export type MonoFontFamilyChoice = PreferenceValue<'monoFontFamily'>;
export type SidebarTab = PreferenceValue<'defaultSidebarTab'>;

export const editorWidthPresets: Choices<'editorWidthPreset'> =
  preferenceTable.editorWidthPreset.choices;
export const sidebarTabs: Choices<'defaultSidebarTab'> = preferenceTable.defaultSidebarTab.choices;

export type NumberPreferenceName = PreferencesWhere<'type', 'number'>;

/** Ranges, defaults and steps of the numeric preferences. */
export const numberPrefRanges = Object.fromEntries(
  preferenceNames.flatMap((name) => {
    const row = preferenceRow(name);
    return row.type === 'number'
      ? [[name, { min: row.min, max: row.max, default: row.default, step: row.step }]]
      : [];
  }),
) as Readonly<
  Record<NumberPreferenceName, { min: number; max: number; default: number; step: number }>
>;

// The named accessors the rest of the page calls; each is the table's
// reader or writer for one row.
const reader =
  <N extends PreferenceName>(name: N) =>
  (): PreferenceValue<N> =>
    readPreference(name);
const writer =
  <N extends PreferenceName>(name: N) =>
  (value: PreferenceValue<N>): void =>
    writePreference(name, value);

export const getFontSize = reader('fontSize');
export const setFontSize = writer('fontSize');
export const getLineHeight = reader('lineHeight');
export const setLineHeight = writer('lineHeight');
export const getEditorWidthPreset = reader('editorWidthPreset');
export const setEditorWidthPreset = writer('editorWidthPreset');
export const getFocusMaxWidth = reader('focusMaxWidth');
export const setFocusMaxWidth = writer('focusMaxWidth');
export const getDefaultEditorMode = reader('defaultEditorMode');
export const setDefaultEditorMode = writer('defaultEditorMode');
export const getLineNumbers = reader('lineNumbers');
export const setLineNumbers = writer('lineNumbers');
export const getWordWrap = reader('wordWrap');
export const setWordWrap = writer('wordWrap');
export const getTabSize = reader('tabSize');
export const setTabSize = writer('tabSize');
export const getSpellCheck = reader('spellCheck');
export const setSpellCheck = writer('spellCheck');
export const getRestoreLastFolder = reader('restoreLastFolder');
export const setRestoreLastFolder = writer('restoreLastFolder');
export const getRestoreLastFile = reader('restoreLastFile');
export const setRestoreLastFile = writer('restoreLastFile');
export const getFontFamily = reader('fontFamily');
export const setFontFamily = writer('fontFamily');
export const getMonoFontFamily = reader('monoFontFamily');
export const setMonoFontFamily = writer('monoFontFamily');
export const getEditorZoom = reader('editorZoom');
export const setEditorZoom = writer('editorZoom');
export const getSidebarVisible = reader('sidebarVisible');
export const setSidebarVisible = writer('sidebarVisible');
export const getSidebarWidth = reader('sidebarWidth');
/** Clamps into [180, 520] before storing; the only preference clamped on writing. */
export const setSidebarWidth = writer('sidebarWidth');
export const getDefaultSidebarTab = reader('defaultSidebarTab');
export const setDefaultSidebarTab = writer('defaultSidebarTab');
export const getConfirmDiscard = reader('confirmDiscard');
export const setConfirmDiscard = writer('confirmDiscard');
export const getConfirmDelete = reader('confirmDelete');
export const setConfirmDelete = writer('confirmDelete');
export const getRecentFilesLimit = reader('recentFilesLimit');
export const setRecentFilesLimit = writer('recentFilesLimit');
export const getShowStatusBar = reader('showStatusBar');
export const setShowStatusBar = writer('showStatusBar');
export const getTypewriterPadding = reader('typewriterPadding');
export const setTypewriterPadding = writer('typewriterPadding');
export const getExternalOpenReadOnly = reader('externalOpenReadOnly');
export const setExternalOpenReadOnly = writer('externalOpenReadOnly');
export const getAutoAddDocumentFolder = reader('autoAddDocumentFolder');
export const setAutoAddDocumentFolder = writer('autoAddDocumentFolder');
export const getNewDocumentMetadata = reader('newDocumentMetadata');
export const setNewDocumentMetadata = writer('newDocumentMetadata');
export const getMetadataTitle = reader('metadataTitle');
export const setMetadataTitle = writer('metadataTitle');
export const getMetadataAuthor = reader('metadataAuthor');
export const setMetadataAuthor = writer('metadataAuthor');
