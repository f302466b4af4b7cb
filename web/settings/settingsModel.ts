// The settings dialog's model: its eight categories, the message keys each
// category's search looks at, and what the App hands the dialog (`values`)
// and receives from it (`handlers`).
import type { AiConfig } from '../ai/config';
import { translate, type Locale } from '../base/messages';
import type {
  EditorMode,
  EditorWidthPreset,
  FontFamilyChoice,
  MonoFontFamilyChoice,
  SidebarTab,
} from '../base/settings';
import { shortcutActions, shortcutLabelKeys, type ShortcutMap } from '../base';
import type { ColorTheme } from './colorTheme';
import type { MarkdownThemeId } from './markdownThemes';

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

export function isSettingsCategory(value: unknown): value is SettingsCategoryId {
  return (settingsCategories as readonly unknown[]).includes(value);
}

/** The navigation label of a category; its page title is "settings.section." + id. */
export function categoryLabelKey(category: SettingsCategoryId): string {
  return `settings.category.${category}`;
}

/** For each category, the messages whose texts its search looks at. */
export const settingsSearchIndex: Readonly<Record<SettingsCategoryId, readonly string[]>> = {
  general: [
    'settings.language',
    'settings.languageDesc',
    'settings.externalOpenMode',
    'settings.externalOpenModeDesc',
    'settings.autoAddDocumentFolder',
    'settings.autoAddDocumentFolderDesc',
    'settings.restoreLastFolder',
    'settings.restoreLastFolderDesc',
    'settings.restoreLastFile',
    'settings.restoreLastFileDesc',
    'settings.confirmDiscard',
    'settings.confirmDiscardDesc',
    'settings.confirmDelete',
    'settings.confirmDeleteDesc',
    'settings.recentFilesLimit',
    'settings.recentFilesLimitDesc',
    'settings.clearRecent',
    'settings.clearRecentDesc',
  ],
  workspace: [
    'settings.sidebarVisible',
    'settings.sidebarVisibleDesc',
    'settings.defaultSidebarTab',
    'settings.defaultSidebarTabDesc',
  ],
  editor: [
    'settings.defaultMode',
    'settings.defaultModeDesc',
    'settings.fontSize',
    'settings.fontSizeDesc',
    'settings.lineHeight',
    'settings.lineHeightDesc',
    'settings.fontFamily',
    'settings.monoFontFamily',
    'settings.editorZoom',
    'settings.editorZoomDesc',
    'settings.editorMaxWidth',
    'settings.editorMaxWidthDesc',
    'settings.focusMaxWidth',
    'settings.focusMaxWidthDesc',
    'settings.lineNumbers',
    'settings.lineNumbersDesc',
    'settings.wordWrap',
    'settings.wordWrapDesc',
    'settings.tabSize',
    'settings.tabSizeDesc',
    'settings.spellCheck',
    'settings.spellCheckDesc',
    'settings.typewriterPadding',
    'settings.typewriterPaddingDesc',
  ],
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
    'settings.showStatusBar',
    'settings.showStatusBarDesc',
  ],
  document: [
    'settings.yamlEnable',
    'settings.yamlEnableDesc',
    'settings.yamlTitle',
    'settings.yamlAuthor',
    'settings.yamlDate',
    'settings.yamlDateDesc',
    'settings.yamlDesc',
  ],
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

/** The values the dialog shows; the App owns them. */
export interface SettingsValues {
  locale: Locale;
  theme: ColorTheme;
  markdownTheme: MarkdownThemeId;
  restoreLastFolder: boolean;
  restoreLastFile: boolean;
  confirmDiscard: boolean;
  confirmDelete: boolean;
  recentFilesLimit: number;
  sidebarVisible: boolean;
  defaultSidebarTab: SidebarTab;
  defaultEditorMode: EditorMode;
  fontSize: number;
  lineHeight: number;
  fontFamily: FontFamilyChoice;
  monoFontFamily: MonoFontFamilyChoice;
  editorZoom: number;
  editorWidthPreset: EditorWidthPreset;
  focusMaxWidth: number;
  lineNumbers: boolean;
  wordWrap: boolean;
  tabSize: number;
  spellCheck: boolean;
  typewriterPadding: number;
  showStatusBar: boolean;
  externalOpenReadOnly: boolean;
  autoAddDocumentFolder: boolean;
  newDocumentMetadata: boolean;
  metadataTitle: string;
  metadataAuthor: string;
  /** Whether the program starts at login; null while not (yet) known. */
  launchAtLogin: boolean | null;
  /** True while a start-at-login or default-app change runs. */
  systemSettingsBusy: boolean;
  shortcutMap: ShortcutMap;
  /** The AI assistant's configuration. */
  aiConfig: AiConfig;
}

/** What the dialog reports; every change takes effect and is stored at once. */
export interface SettingsHandlers {
  onLocale(locale: Locale): void;
  onTheme(theme: ColorTheme): void;
  onMarkdownTheme(id: MarkdownThemeId): void;
  onRestoreLastFolder(on: boolean): void;
  onRestoreLastFile(on: boolean): void;
  onConfirmDiscard(on: boolean): void;
  onConfirmDelete(on: boolean): void;
  onExternalOpenReadOnly(on: boolean): void;
  onShowStatusBar(on: boolean): void;
  onAutoAddDocumentFolder(on: boolean): void;
  onRecentFilesLimit(limit: number): void;
  onClearRecent(): void;
  onSidebarVisible(on: boolean): void;
  onDefaultSidebarTab(tab: SidebarTab): void;
  onDefaultEditorMode(mode: EditorMode): void;
  onFontSize(size: number): void;
  onLineHeight(height: number): void;
  onEditorWidthPreset(preset: EditorWidthPreset): void;
  onFocusMaxWidth(width: number): void;
  onTypewriterPadding(padding: number): void;
  onFontFamily(family: FontFamilyChoice): void;
  onMonoFontFamily(family: MonoFontFamilyChoice): void;
  onEditorZoom(zoom: number): void;
  onLineNumbers(on: boolean): void;
  onWordWrap(on: boolean): void;
  onTabSize(size: number): void;
  onSpellCheck(on: boolean): void;
  onNewDocumentMetadata(on: boolean): void;
  onMetadataTitle(text: string): void;
  onMetadataAuthor(text: string): void;
  onLaunchAtLogin(on: boolean): void;
  onConfigureMarkdownDefault(): void;
  onShortcutMap(map: ShortcutMap): void;
  onResetShortcuts(): void;
  /** Stores the AI configuration; does nothing until the AI settings page arrives. */
  onAiConfig(config: AiConfig): void;
}
