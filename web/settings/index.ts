// Colour theme, Markdown themes and the user stylesheet.
export * from './colorTheme';
export * from '../base/settings/markdownThemes';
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
