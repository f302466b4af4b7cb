// Typed access to the 27 preferences: each name's logical key, its accepted
// values and default. Invalid stored values read as the default and stay in
// the object until the preference is written again.
import { preferenceNames, type PreferenceName } from './preferenceNames';
import { getSetting, setSetting } from './settingsStore';

export { preferenceNames, type PreferenceName };

/** The logical key of each preference: "parvex." + its name. */
export const prefKeys = Object.fromEntries(
  preferenceNames.map((name) => [name, `parvex.${name}`]),
) as { readonly [N in PreferenceName]: `parvex.${N}` };

/** Fixed sidebar geometry in px; narrower than the threshold hides the sidebar. */
export const SIDEBAR_MIN_WIDTH = 180;
export const SIDEBAR_MAX_WIDTH = 520;
export const SIDEBAR_DEFAULT_WIDTH = 248;
export const SIDEBAR_COLLAPSE_THRESHOLD = 140;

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

function choicePref<T extends string>(key: string, accepted: readonly T[], fallback: T): T {
  const text = getSetting(key);
  return accepted.includes(text as T) ? (text as T) : fallback;
}

export type EditorWidthPreset = 'compact' | 'standard' | 'wide' | 'full';
export type EditorMode = 'preview' | 'source';
export type FontFamilyChoice = 'system' | 'serif';
export type MonoFontFamilyChoice = 'system' | 'jetbrains';
export type SidebarTab = 'files' | 'outline' | 'recent';

export const editorWidthPresets: readonly EditorWidthPreset[] = [
  'compact',
  'standard',
  'wide',
  'full',
];
export const sidebarTabs: readonly SidebarTab[] = ['files', 'outline', 'recent'];

/** Ranges and defaults of the numeric preferences, shared with the settings dialog. */
export const numberPrefRanges = {
  fontSize: { min: 12, max: 28, default: 15, step: 1 },
  lineHeight: { min: 1.4, max: 2.4, default: 1.75, step: 0.05 },
  focusMaxWidth: { min: 28, max: 60, default: 40, step: 1 },
  tabSize: { min: 2, max: 8, default: 2, step: 1 },
  editorZoom: { min: 80, max: 150, default: 100, step: 10 },
  sidebarWidth: {
    min: SIDEBAR_MIN_WIDTH,
    max: SIDEBAR_MAX_WIDTH,
    default: SIDEBAR_DEFAULT_WIDTH,
    step: 1,
  },
  recentFilesLimit: { min: 5, max: 30, default: 12, step: 1 },
  typewriterPadding: { min: 20, max: 50, default: 40, step: 1 },
} as const;

type NumberPrefName = keyof typeof numberPrefRanges;

function readNumber(name: NumberPrefName): number {
  const range = numberPrefRanges[name];
  return numberPref(prefKeys[name], range.min, range.max, range.default);
}

export const getFontSize = () => readNumber('fontSize');
export const setFontSize = (value: number) => setNumberPref(prefKeys.fontSize, value);
export const getLineHeight = () => readNumber('lineHeight');
export const setLineHeight = (value: number) => setNumberPref(prefKeys.lineHeight, value);
export const getEditorWidthPreset = () =>
  choicePref(prefKeys.editorWidthPreset, editorWidthPresets, 'full');
export const setEditorWidthPreset = (value: EditorWidthPreset) =>
  setSetting(prefKeys.editorWidthPreset, value);
export const getFocusMaxWidth = () => readNumber('focusMaxWidth');
export const setFocusMaxWidth = (value: number) => setNumberPref(prefKeys.focusMaxWidth, value);
export const getDefaultEditorMode = (): EditorMode =>
  getSetting(prefKeys.defaultEditorMode) === 'source' ? 'source' : 'preview';
export const setDefaultEditorMode = (value: EditorMode) =>
  setSetting(prefKeys.defaultEditorMode, value);
export const getLineNumbers = () => boolPref(prefKeys.lineNumbers, false);
export const setLineNumbers = (value: boolean) => setBoolPref(prefKeys.lineNumbers, value);
export const getWordWrap = () => boolPref(prefKeys.wordWrap, true);
export const setWordWrap = (value: boolean) => setBoolPref(prefKeys.wordWrap, value);
export const getTabSize = () => readNumber('tabSize');
export const setTabSize = (value: number) => setNumberPref(prefKeys.tabSize, value);
export const getSpellCheck = () => boolPref(prefKeys.spellCheck, false);
export const setSpellCheck = (value: boolean) => setBoolPref(prefKeys.spellCheck, value);
export const getRestoreLastFolder = () => boolPref(prefKeys.restoreLastFolder, true);
export const setRestoreLastFolder = (value: boolean) =>
  setBoolPref(prefKeys.restoreLastFolder, value);
export const getRestoreLastFile = () => boolPref(prefKeys.restoreLastFile, true);
export const setRestoreLastFile = (value: boolean) => setBoolPref(prefKeys.restoreLastFile, value);
export const getFontFamily = () =>
  choicePref<FontFamilyChoice>(prefKeys.fontFamily, ['system', 'serif'], 'system');
export const setFontFamily = (value: FontFamilyChoice) => setSetting(prefKeys.fontFamily, value);
export const getMonoFontFamily = () =>
  choicePref<MonoFontFamilyChoice>(prefKeys.monoFontFamily, ['system', 'jetbrains'], 'system');
export const setMonoFontFamily = (value: MonoFontFamilyChoice) =>
  setSetting(prefKeys.monoFontFamily, value);
export const getEditorZoom = () => readNumber('editorZoom');
export const setEditorZoom = (value: number) => setNumberPref(prefKeys.editorZoom, value);
export const getSidebarVisible = () => boolPref(prefKeys.sidebarVisible, true);
export const setSidebarVisible = (value: boolean) => setBoolPref(prefKeys.sidebarVisible, value);
export const getSidebarWidth = () => readNumber('sidebarWidth');
/** Clamps into [180, 520] before storing; the only preference clamped on writing. */
export const setSidebarWidth = (value: number) =>
  setNumberPref(
    prefKeys.sidebarWidth,
    Math.min(SIDEBAR_MAX_WIDTH, Math.max(SIDEBAR_MIN_WIDTH, value)),
  );
export const getDefaultSidebarTab = () =>
  choicePref(prefKeys.defaultSidebarTab, sidebarTabs, 'files');
export const setDefaultSidebarTab = (value: SidebarTab) =>
  setSetting(prefKeys.defaultSidebarTab, value);
export const getConfirmDiscard = () => boolPref(prefKeys.confirmDiscard, true);
export const setConfirmDiscard = (value: boolean) => setBoolPref(prefKeys.confirmDiscard, value);
export const getConfirmDelete = () => boolPref(prefKeys.confirmDelete, true);
export const setConfirmDelete = (value: boolean) => setBoolPref(prefKeys.confirmDelete, value);
export const getRecentFilesLimit = () => readNumber('recentFilesLimit');
export const setRecentFilesLimit = (value: number) =>
  setNumberPref(prefKeys.recentFilesLimit, value);
export const getShowStatusBar = () => boolPref(prefKeys.showStatusBar, true);
export const setShowStatusBar = (value: boolean) => setBoolPref(prefKeys.showStatusBar, value);
export const getTypewriterPadding = () => readNumber('typewriterPadding');
export const setTypewriterPadding = (value: number) =>
  setNumberPref(prefKeys.typewriterPadding, value);
export const getExternalOpenReadOnly = () => boolPref(prefKeys.externalOpenReadOnly, true);
export const setExternalOpenReadOnly = (value: boolean) =>
  setBoolPref(prefKeys.externalOpenReadOnly, value);
export const getAutoAddDocumentFolder = () => boolPref(prefKeys.autoAddDocumentFolder, false);
export const setAutoAddDocumentFolder = (value: boolean) =>
  setBoolPref(prefKeys.autoAddDocumentFolder, value);
export const getNewDocumentMetadata = () => boolPref(prefKeys.newDocumentMetadata, false);
export const setNewDocumentMetadata = (value: boolean) =>
  setBoolPref(prefKeys.newDocumentMetadata, value);
/** Any stored text, the empty text included; "title" only when nothing is stored. */
export const getMetadataTitle = () => getSetting(prefKeys.metadataTitle) ?? 'title';
export const setMetadataTitle = (value: string) => setSetting(prefKeys.metadataTitle, value);
export const getMetadataAuthor = () => getSetting(prefKeys.metadataAuthor) ?? 'author';
export const setMetadataAuthor = (value: string) => setSetting(prefKeys.metadataAuthor, value);
