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
  preferenceNames,
  preferenceTable,
  setSidebarVisible as storeSidebarVisible,
  type PreferenceValue,
  type ShownPreferenceName,
  type SidebarTab,
  type MarkdownThemeId,
  storeSidebarTab,
} from '../base/settings';
import { registerShellFeatures, type SettingsCategory, type ToastKind } from '../base';
import {
  setColorTheme,
  type ColorTheme,
  isSettingsCategory,
  preferenceHandlerName,
  type PreferenceSettingsHandlers,
  type PreferenceSettingsValues,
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
import type { HeldPreferenceName, ShownPreferences } from './usePreferenceWriteBack';
import type { WindowShortcuts } from './useWindowShortcuts';

const shownPreferenceNames = preferenceNames.filter(
  (name): name is ShownPreferenceName => 'page' in preferenceTable[name],
);

function isHeld(name: ShownPreferenceName): name is ShownPreferenceName & HeldPreferenceName {
  return preferenceTable[name].holding !== 'outside';
}

type OutsideShownName = Exclude<ShownPreferenceName, HeldPreferenceName>;
type OutsideHeld = Pick<SettingsDialogInputs, 'sidebarVisible'>;

/** The values of the shown preferences the App holds outside the write-back. */
const outsideValues: {
  [N in OutsideShownName]: (held: OutsideHeld) => PreferenceValue<N>;
} = {
  sidebarVisible: (held) => held.sidebarVisible,
};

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
    const notify = (key: string) => now().show(translate(getLocale(), key), 'info');
    // What a preference's change does besides being held and stored.
    const alsoOnChange: { [N in ShownPreferenceName]?: (value: PreferenceValue<N>) => void } = {
      sidebarVisible: (on) => {
        storeSidebarVisible(on);
        now().setSidebarVisibleState(on);
      },
      defaultSidebarTab: (tab) => {
        now().setSidebarTabState(tab);
        storeSidebarTab(tab);
      },
      newDocumentMetadata: (on) =>
        notify(on ? 'toast.newDocumentMetadataOn' : 'toast.newDocumentMetadataOff'),
    };
    const preferenceHandlers = Object.fromEntries(
      shownPreferenceNames.map((name) => [
        preferenceHandlerName(name),
        (value: never) => {
          if (isHeld(name)) now().preferences.set[name](value);
          alsoOnChange[name]?.(value);
        },
      ]),
    ) as unknown as PreferenceSettingsHandlers;
    return {
      ...preferenceHandlers,
      onLocale: (locale) => {
        setLocale(locale);
        now().setLocaleState(locale);
      },
      onTheme: (theme) => {
        setColorTheme(theme);
        now().setColorThemeState(theme);
      },
      onMarkdownTheme: (id) => now().selectMarkdownTheme(id),
      onClearRecent: () => clearRecentFiles(),
      onLaunchAtLogin: (on) => void setLaunchAtLogin(on, services.current, systemHost),
      onConfigureMarkdownDefault: () => void configureMarkdownDefault(services.current, systemHost),
      onShortcutMap: (map) => now().shortcuts.onShortcutMap(map),
      onResetShortcuts: () => now().shortcuts.onResetShortcuts(),
      // The registered AI page reports the configuration it was handed.
      onAiConfig: (config) => now().onAiConfig(config as AiConfig),
    };
  }, [systemHost]);

  const { preferences, shortcuts, sidebarVisible } = inputs;
  const values = useMemo<SettingsValues>(() => {
    const held: OutsideHeld = { sidebarVisible };
    const shown = Object.fromEntries(
      shownPreferenceNames.map((name) => [
        name,
        isHeld(name) ? preferences[name] : outsideValues[name as OutsideShownName](held),
      ]),
    ) as unknown as PreferenceSettingsValues;
    return {
      ...shown,
      locale: inputs.locale,
      theme: inputs.colorTheme,
      markdownTheme: inputs.markdownTheme,
      launchAtLogin,
      systemSettingsBusy,
      shortcutMap: shortcuts.shortcutMap,
      aiConfig: inputs.aiConfig,
    };
  }, [
    preferences,
    inputs.locale,
    inputs.colorTheme,
    inputs.markdownTheme,
    sidebarVisible,
    launchAtLogin,
    systemSettingsBusy,
    shortcuts.shortcutMap,
    inputs.aiConfig,
  ]);

  return {
    settingsCategory,
    closeSettings: useCallback(() => setSettingsCategory(null), []),
    shortcutsOpen,
    closeShortcuts: useCallback(() => setShortcutsOpen(false), []),
    values,
    handlers,
  };
}
