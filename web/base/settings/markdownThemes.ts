// The eleven Markdown themes that style the document, in display order, and
// the ids of an older release that still read as their replacements. The
// one list of themes: the settings dialog's pickers, the menubar, the
// window's theme layer (web/settings/styles/themes.css, one sheet per id)
// and the export's sheets (web/export/themeStyles.ts) follow it.
import { getSetting, setSetting } from './settingsStore';

export type MarkdownThemeGroup = 'serivo' | 'curated' | 'classic';
export type MarkdownThemeTypography = 'editorial' | 'sans' | 'serif';

export interface MarkdownThemeInfo {
  id: MarkdownThemeId;
  group: MarkdownThemeGroup;
  typography: MarkdownThemeTypography;
  /** Message key of the name; the description key adds ".desc". */
  nameKey: string;
  descKey: string;
}

export const markdownThemeIds = [
  'pixyll',
  'github',
  'newsprint',
  'whitey',
  'night',
  'lapis',
  'sepia',
  'nord',
  'academic',
  'vue',
  'minimal',
] as const;

export type MarkdownThemeId = (typeof markdownThemeIds)[number];

const themeFacts: Record<MarkdownThemeId, [MarkdownThemeGroup, MarkdownThemeTypography]> = {
  pixyll: ['serivo', 'editorial'],
  github: ['serivo', 'sans'],
  newsprint: ['serivo', 'serif'],
  whitey: ['serivo', 'sans'],
  night: ['serivo', 'sans'],
  lapis: ['curated', 'sans'],
  sepia: ['curated', 'serif'],
  nord: ['curated', 'sans'],
  academic: ['curated', 'serif'],
  vue: ['classic', 'sans'],
  minimal: ['classic', 'sans'],
};

export const markdownThemes: readonly MarkdownThemeInfo[] = markdownThemeIds.map((id) => ({
  id,
  group: themeFacts[id][0],
  typography: themeFacts[id][1],
  nameKey: `settings.markdownTheme.${id}`,
  descKey: `settings.markdownTheme.${id}.desc`,
}));

export const markdownThemeGroups: readonly MarkdownThemeGroup[] = ['serivo', 'curated', 'classic'];

export function markdownThemeGroupKey(group: MarkdownThemeGroup): string {
  return `settings.markdownTheme.group.${group}`;
}

export const legacyMarkdownThemes: Readonly<Record<string, MarkdownThemeId>> = {
  ink: 'github',
  paper: 'vue',
  focus: 'minimal',
};

export const markdownThemeKey = 'parvex.markdownTheme';
export const defaultMarkdownTheme: MarkdownThemeId = 'github';

export function isMarkdownThemeId(id: unknown): id is MarkdownThemeId {
  return typeof id === 'string' && (markdownThemeIds as readonly string[]).includes(id);
}

/** A theme id for any stored text: itself, its replacement, or "github". */
export function toMarkdownTheme(stored: string | null | undefined): MarkdownThemeId {
  if (isMarkdownThemeId(stored)) return stored;
  if (stored && Object.prototype.hasOwnProperty.call(legacyMarkdownThemes, stored)) {
    return legacyMarkdownThemes[stored];
  }
  return defaultMarkdownTheme;
}

/** The current theme; a retired id is mapped without rewriting the setting. */
export function getMarkdownTheme(): MarkdownThemeId {
  return toMarkdownTheme(getSetting(markdownThemeKey));
}

/**
 * Where the page keeps a copy of the theme id for its first paint: the theme
 * sets the window's palette too, and the start-up shell is drawn before the
 * settings have loaded.
 */
export const bootstrapMarkdownThemeKey = 'vorlane.bootstrapMarkdownTheme';

/**
 * Puts the theme id (by default the current one) into `data-md-theme` and
 * refreshes the copy the next start paints with; no event.
 */
export function applyMarkdownTheme(
  id: MarkdownThemeId = getMarkdownTheme(),
  root: HTMLElement = document.documentElement,
): void {
  root.dataset.mdTheme = id;
  try {
    window.localStorage.setItem(bootstrapMarkdownThemeKey, id);
  } catch {
    // Without local storage the next start paints the base palette first.
  }
}

/**
 * Paints the remembered theme before any setting is loaded; no event. A copy
 * that is not a theme id (or a retired one) reads as `toMarkdownTheme` reads
 * a stored setting; without a copy the attribute is left alone.
 */
export function applyBootstrapMarkdownTheme(root: HTMLElement = document.documentElement): void {
  let copy: string | null = null;
  try {
    copy = window.localStorage.getItem(bootstrapMarkdownThemeKey);
  } catch {
    return;
  }
  if (copy !== null) root.dataset.mdTheme = toMarkdownTheme(copy);
}

/** Stores and applies the id; callers pass only ids that `isMarkdownThemeId` accepts. */
export function setMarkdownTheme(id: MarkdownThemeId): void {
  setSetting(markdownThemeKey, id);
  applyMarkdownTheme(id);
}
