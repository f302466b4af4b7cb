// The settings dialog's model: its eight categories, the message keys each
// category's search looks at (the shown preferences' labels from their
// table rows, and the other rows' texts), and what the App hands the
// dialog (`values`) and receives from it (`handlers`), the preferences'
// part derived from the table.
import { translate, type Locale } from '../base/messages';
import {
  preferenceNames,
  preferenceTable,
  type PreferencePage,
  type PreferenceValue,
  type ShownPreferenceName,
  type MarkdownThemeId,
} from '../base/settings';
import { shortcutActions, shortcutLabelKeys, type ShortcutMap } from '../base';
import type { ColorTheme } from './colorTheme';

export const settingsCategories = [
  'general',
  'workspace',
  'editor',
  'shortcuts',
  'appearance',
  'document',
  'ai',
  'about',
] as const;

export type SettingsCategoryId = (typeof settingsCategories)[number];

// Every page a preference row names is one of the dialog's categories.
const preferencePagesAreCategories: readonly SettingsCategoryId[] = [] as PreferencePage[];
void preferencePagesAreCategories;

export function isSettingsCategory(value: unknown): value is SettingsCategoryId {
  return (settingsCategories as readonly unknown[]).includes(value);
}

/** The navigation label of a category; its page title is "settings.section." + id. */
export function categoryLabelKey(category: SettingsCategoryId): string {
  return `settings.category.${category}`;
}

/** The messages of each category's rows that are not preferences of the table. */
const otherSearchKeys: Readonly<Record<SettingsCategoryId, readonly string[]>> = {
  general: [
    'settings.language',
    'settings.languageDesc',
    'settings.clearRecent',
    'settings.clearRecentDesc',
  ],
  workspace: [],
  editor: [],
  shortcuts: [
    'settings.shortcutsDesc',
    'settings.shortcutsReset',
    ...shortcutActions.map((action) => shortcutLabelKeys[action]),
  ],
  appearance: [
    'settings.theme',
    'settings.themeDesc',
    'settings.markdownTheme',
    'settings.markdownThemeDesc',
    'settings.customCss',
    'settings.customCssDesc',
  ],
  document: ['settings.yamlDate', 'settings.yamlDateDesc', 'settings.yamlDesc'],
  ai: [
    'settings.aiEnable',
    'settings.aiEnableDesc',
    'settings.aiProvider',
    'settings.aiEndpoint',
    'settings.aiModel',
    'settings.aiApiKey',
    'settings.aiPrivacy',
  ],
  about: ['settings.aboutText', 'settings.aboutPrivacy'],
};

/** The label and description keys of the table's preferences shown on `page`. */
function preferenceSearchKeys(page: SettingsCategoryId): string[] {
  return preferenceNames.flatMap((name) => {
    const row: { page?: string; labelKey?: string; descKey?: string } = preferenceTable[name];
    return row.page === page ? [row.labelKey ?? '', row.descKey ?? ''].filter(Boolean) : [];
  });
}

/** For each category, the messages whose texts its search looks at. */
export const settingsSearchIndex: Readonly<Record<SettingsCategoryId, readonly string[]>> = (() => {
  const index = {} as Record<SettingsCategoryId, readonly string[]>;
  for (const category of settingsCategories) {
    index[category] = [...preferenceSearchKeys(category), ...otherSearchKeys[category]];
  }
  return index;
})();

/**
 * The categories a search shows, in list order: all of them for a blank
 * query; otherwise those with an index text (in `locale`, lower-cased) that
 * contains the trimmed, lower-cased query.
 */
export function visibleCategories(locale: Locale, search: string): SettingsCategoryId[] {
  const query = search.trim().toLowerCase();
  if (query === '') return [...settingsCategories];
  return settingsCategories.filter((category) =>
    settingsSearchIndex[category].some((key) =>
      translate(locale, key).toLowerCase().includes(query),
    ),
  );
}

/** The shown preferences' values, from their rows. */
export type PreferenceSettingsValues = { [N in ShownPreferenceName]: PreferenceValue<N> };

/** The values the dialog shows; the App owns them. */
export interface SettingsValues extends PreferenceSettingsValues {
  locale: Locale;
  theme: ColorTheme;
  markdownTheme: MarkdownThemeId;
  /** Whether the program starts at login; null while not (yet) known. */
  launchAtLogin: boolean | null;
  /** True while a start-at-login or default-app change runs. */
  systemSettingsBusy: boolean;
  shortcutMap: ShortcutMap;
  /**
   * The AI assistant's configuration, handed untouched to the AI page the
   * App registers (so the dialog needs nothing of the AI module).
   */
  aiConfig: unknown;
}

/** The name of a shown preference's handler: "on" + its name, capitalised. */
export type PreferenceHandlerName<N extends ShownPreferenceName> = `on${Capitalize<N>}`;

export function preferenceHandlerName<N extends ShownPreferenceName>(
  name: N,
): PreferenceHandlerName<N> {
  return `on${name[0].toUpperCase()}${name.slice(1)}` as PreferenceHandlerName<N>;
}

/** One handler per shown preference, taking the row's value type. */
export type PreferenceSettingsHandlers = {
  [N in ShownPreferenceName as PreferenceHandlerName<N>]: (value: PreferenceValue<N>) => void;
};

/** What the dialog reports; every change takes effect and is stored at once. */
export interface SettingsHandlers extends PreferenceSettingsHandlers {
  onLocale(locale: Locale): void;
  onTheme(theme: ColorTheme): void;
  onMarkdownTheme(id: MarkdownThemeId): void;
  onClearRecent(): void;
  onLaunchAtLogin(on: boolean): void;
  onConfigureMarkdownDefault(): void;
  onShortcutMap(map: ShortcutMap): void;
  onResetShortcuts(): void;
  /** Stores the AI configuration the registered AI page reports. */
  onAiConfig(config: unknown): void;
}
