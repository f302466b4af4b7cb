// The settings and shortcuts dialogs as the App holds them: whether each is
// open (and on which category), the preferences the dialog stores directly,
// and the dialog's `values` and `handlers`. Every handler takes effect at
// once and stores its preference; the written-back preferences go through
// their state setters. Registers the two openers the menus and the welcome
// page call (`shellFeatures.openSettings`, `openShortcuts`).
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import type { AiConfig } from '../ai';
import { getLocale, setLocale, translate, type Locale } from '../base/messages';
import {
  getAutoAddDocumentFolder,
  getDefaultEditorMode,
  getDefaultSidebarTab,
  getMetadataAuthor,
  getMetadataTitle,
  getNewDocumentMetadata,
  setAutoAddDocumentFolder,
  setDefaultEditorMode,
  setDefaultSidebarTab,
  setMetadataAuthor,
  setMetadataTitle,
  setNewDocumentMetadata,
  setSidebarVisible as storeSidebarVisible,
  type SidebarTab,
  storeSidebarTab,
} from '../base/settings';
import { registerShellFeatures, type SettingsCategory, type ToastKind } from '../base';
import {
  setColorTheme,
  type ColorTheme,
  type MarkdownThemeId,
  isSettingsCategory,
  type SettingsCategoryId,
  type SettingsHandlers,
  type SettingsValues,
} from '../settings';
import { clearRecentFiles } from '../workspace';
import {
  configureMarkdownDefault,
  programSystemServices,
  refreshLaunchAtLogin,
  setLaunchAtLogin,
  type SystemServices,
  type SystemSettingsHost,
} from './systemSettings';
import type { ShownPreferences } from './usePreferenceWriteBack';
import type { WindowShortcuts } from './useWindowShortcuts';

/** What of the App the dialog reads and changes. */
export interface SettingsDialogInputs {
  locale: Locale;
  setLocaleState(locale: Locale): void;
  colorTheme: ColorTheme;
  setColorThemeState(theme: ColorTheme): void;
  markdownTheme: MarkdownThemeId;
  selectMarkdownTheme(id: MarkdownThemeId): void;
  preferences: ShownPreferences;
  sidebarVisible: boolean;
  setSidebarVisibleState(visible: boolean): void;
  setSidebarTabState(tab: SidebarTab): void;
  shortcuts: WindowShortcuts;
  show(message: string, kind?: ToastKind): void;
  /** The AI assistant's current configuration, and its setter that also saves it. */
  aiConfig: AiConfig;
  onAiConfig(config: AiConfig): void;
}

export interface SettingsDialogState {
  /** The category the open dialog started on; null while it is closed. */
  settingsCategory: SettingsCategoryId | null;
  closeSettings(): void;
  shortcutsOpen: boolean;
  closeShortcuts(): void;
  values: SettingsValues;
  handlers: SettingsHandlers;
}

export function useSettingsDialog(
  inputs: SettingsDialogInputs,
  systemServices: SystemServices = programSystemServices,
): SettingsDialogState {
  const [settingsCategory, setSettingsCategory] = useState<SettingsCategoryId | null>(null);
  const lastCategory = useRef<SettingsCategoryId>('general');
  const [shortcutsOpen, setShortcutsOpen] = useState(false);
  const [defaultSidebarTab, setDefaultSidebarTabState] = useState(getDefaultSidebarTab);
  const [defaultEditorMode, setDefaultEditorModeState] = useState(getDefaultEditorMode);
  const [autoAddDocumentFolder, setAutoAddState] = useState(getAutoAddDocumentFolder);
  const [newDocumentMetadata, setNewDocumentMetadataState] = useState(getNewDocumentMetadata);
  const [metadataTitle, setMetadataTitleState] = useState(getMetadataTitle);
  const [metadataAuthor, setMetadataAuthorState] = useState(getMetadataAuthor);
  const latest = useRef(inputs);
  latest.current = inputs;
  const [launchAtLogin, setLaunchAtLoginState] = useState<boolean | null>(null);
  const [systemSettingsBusy, setSystemSettingsBusy] = useState(false);
  const busy = useRef(false);
  const systemHost = useMemo<SystemSettingsHost>(
    () => ({
      locale: () => getLocale(),
      isBusy: () => busy.current,
      setBusy: (on) => {
        busy.current = on;
        setSystemSettingsBusy(on);
      },
      setLaunchAtLogin: setLaunchAtLoginState,
      show: (text, kind) => latest.current.show(text, kind),
    }),
    [],
  );
  const services = useRef(systemServices);

  // The start-at-login value is asked again each time the dialog opens.
  const settingsOpen = settingsCategory !== null;
  useEffect(() => {
    if (settingsOpen) void refreshLaunchAtLogin(services.current, systemHost);
  }, [settingsOpen, systemHost]);

  // Menus pass "general" or "appearance"; the settings key and the welcome
  // page pass nothing and get the category the dialog last opened with.
  useEffect(() => {
    registerShellFeatures({
      openSettings: (category?: SettingsCategory) => {
        const chosen = isSettingsCategory(category) ? category : lastCategory.current;
        lastCategory.current = chosen;
        setSettingsCategory(chosen);
      },
      openShortcuts: () => setShortcutsOpen(true),
    });
    return () => registerShellFeatures({ openSettings: undefined, openShortcuts: undefined });
  }, []);

  const handlers = useMemo<SettingsHandlers>(() => {
    const now = () => latest.current;
    const set = () => latest.current.preferences.set;
    const notify = (key: string) => now().show(translate(getLocale(), key), 'info');
    return {
      onLocale: (locale) => {
        setLocale(locale);
        now().setLocaleState(locale);
      },
      onTheme: (theme) => {
        setColorTheme(theme);
        now().setColorThemeState(theme);
      },
      onMarkdownTheme: (id) => now().selectMarkdownTheme(id),
      onRestoreLastFolder: (on) => set().restoreLastFolder(on),
      onRestoreLastFile: (on) => set().restoreLastFile(on),
      onConfirmDiscard: (on) => set().confirmDiscard(on),
      onConfirmDelete: (on) => set().confirmDelete(on),
      onExternalOpenReadOnly: (on) => set().externalOpenReadOnly(on),
      onShowStatusBar: (on) => set().showStatusBar(on),
      onAutoAddDocumentFolder: (on) => {
        setAutoAddDocumentFolder(on);
        setAutoAddState(on);
      },
      onRecentFilesLimit: (limit) => set().recentFilesLimit(limit),
      onClearRecent: () => clearRecentFiles(),
      onSidebarVisible: (on) => {
        storeSidebarVisible(on);
        now().setSidebarVisibleState(on);
      },
      onDefaultSidebarTab: (tab) => {
        setDefaultSidebarTab(tab);
        setDefaultSidebarTabState(tab);
        now().setSidebarTabState(tab);
        storeSidebarTab(tab);
      },
      onDefaultEditorMode: (mode) => {
        setDefaultEditorMode(mode);
        setDefaultEditorModeState(mode);
      },
      onFontSize: (size) => set().fontSize(size),
      onLineHeight: (height) => set().lineHeight(height),
      onEditorWidthPreset: (preset) => set().editorWidthPreset(preset),
      onFocusMaxWidth: (width) => set().focusMaxWidth(width),
      onTypewriterPadding: (padding) => set().typewriterPadding(padding),
      onFontFamily: (family) => set().fontFamily(family),
      onMonoFontFamily: (family) => set().monoFontFamily(family),
      onEditorZoom: (zoom) => set().editorZoom(zoom),
      onLineNumbers: (on) => set().lineNumbers(on),
      onWordWrap: (on) => set().wordWrap(on),
      onTabSize: (size) => set().tabSize(size),
      onSpellCheck: (on) => set().spellCheck(on),
      onNewDocumentMetadata: (on) => {
        setNewDocumentMetadata(on);
        setNewDocumentMetadataState(on);
        notify(on ? 'toast.newDocumentMetadataOn' : 'toast.newDocumentMetadataOff');
      },
      onMetadataTitle: (text) => {
        setMetadataTitle(text);
        setMetadataTitleState(text);
      },
      onMetadataAuthor: (text) => {
        setMetadataAuthor(text);
        setMetadataAuthorState(text);
      },
      onLaunchAtLogin: (on) => void setLaunchAtLogin(on, services.current, systemHost),
      onConfigureMarkdownDefault: () => void configureMarkdownDefault(services.current, systemHost),
      onShortcutMap: (map) => now().shortcuts.onShortcutMap(map),
      onResetShortcuts: () => now().shortcuts.onResetShortcuts(),
      onAiConfig: (config) => now().onAiConfig(config),
    };
  }, [systemHost]);

  const { preferences: p, shortcuts } = inputs;
  const values = useMemo<SettingsValues>(
    () => ({
      locale: inputs.locale,
      theme: inputs.colorTheme,
      markdownTheme: inputs.markdownTheme,
      restoreLastFolder: p.restoreLastFolder,
      restoreLastFile: p.restoreLastFile,
      confirmDiscard: p.confirmDiscard,
      confirmDelete: p.confirmDelete,
      recentFilesLimit: p.recentFilesLimit,
      sidebarVisible: inputs.sidebarVisible,
      defaultSidebarTab,
      defaultEditorMode,
      fontSize: p.fontSize,
      lineHeight: p.lineHeight,
      fontFamily: p.fontFamily,
      monoFontFamily: p.monoFontFamily,
      editorZoom: p.editorZoom,
      editorWidthPreset: p.editorWidthPreset,
      focusMaxWidth: p.focusMaxWidth,
      lineNumbers: p.lineNumbers,
      wordWrap: p.wordWrap,
      tabSize: p.tabSize,
      spellCheck: p.spellCheck,
      typewriterPadding: p.typewriterPadding,
      showStatusBar: p.showStatusBar,
      externalOpenReadOnly: p.externalOpenReadOnly,
      autoAddDocumentFolder,
      newDocumentMetadata,
      metadataTitle,
      metadataAuthor,
      launchAtLogin,
      systemSettingsBusy,
      shortcutMap: shortcuts.shortcutMap,
      aiConfig: inputs.aiConfig,
    }),
    [
      inputs.locale,
      inputs.colorTheme,
      inputs.markdownTheme,
      inputs.sidebarVisible,
      p.restoreLastFolder,
      p.restoreLastFile,
      p.confirmDiscard,
      p.confirmDelete,
      p.recentFilesLimit,
      p.fontSize,
      p.lineHeight,
      p.fontFamily,
      p.monoFontFamily,
      p.editorZoom,
      p.editorWidthPreset,
      p.focusMaxWidth,
      p.lineNumbers,
      p.wordWrap,
      p.tabSize,
      p.spellCheck,
      p.typewriterPadding,
      p.showStatusBar,
      p.externalOpenReadOnly,
      defaultSidebarTab,
      defaultEditorMode,
      autoAddDocumentFolder,
      newDocumentMetadata,
      metadataTitle,
      metadataAuthor,
      launchAtLogin,
      systemSettingsBusy,
      shortcuts.shortcutMap,
      inputs.aiConfig,
    ],
  );

  return {
    settingsCategory,
    closeSettings: useCallback(() => setSettingsCategory(null), []),
    shortcutsOpen,
    closeShortcuts: useCallback(() => setShortcutsOpen(false), []),
    values,
    handlers,
  };
}
