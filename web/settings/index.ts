// Colour theme, Markdown themes and the user stylesheet.
export * from './colorTheme';
export * from './customTheme';
export { useFollowSystemColorScheme } from './useFollowSystemColorScheme';
export {
  scopeSelector,
  splitSelectorList,
  rescopeRules,
  rescopeStylesheet,
  editorHostSelector,
  unparsableStylesheetComment,
} from './rescope';
export {
  isSettingsCategory,
  preferenceHandlerName,
  type PreferenceSettingsHandlers,
  type PreferenceSettingsValues,
  type SettingsCategoryId,
  type SettingsHandlers,
  type SettingsValues,
} from './settingsModel';
