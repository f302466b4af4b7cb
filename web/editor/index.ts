// The Markdown editor: the component and its handle, the HTML policy, its
// host (what it needs of the window), the insert dialogs, the AI
// selection helpers, and the loaders the editor shares with the viewer and
// the export (Mermaid, KaTeX's stylesheet, the export's rendering).
export { Editor, type EditorHandle, type EditorProps } from './Editor';
export {
  createEditorCore,
  deferredChangeReportLength,
  type EditorCallbacks,
  type EditorCore,
  type EditorCoreOptions,
} from './editorCore';
export { aiResultSpec, captureAiSelectionIn, nearestOccurrence, type AiSelection } from './core';
export { flushPendingEditorChanges } from './core';
export { docText, noteDocChange, seedDocText } from './core';
export { editorHighlightStyle } from './core';
export { editorMarkdown } from './core';
export { ChunkedMarkdownParser, chunkedParseMinLength, chunkTargetLength } from './core';
export { readOnlyFilter, toggleTaskEvent } from './core';
export { neverReveal, visibleDecorations, type RevealBounds } from './core';
export {
  clampSearchMatch,
  currentSearchMatch,
  searchMatchField,
  setSearchMatch,
  type SearchMatch,
} from './core';
export { jumpHighlightField, setJumpHighlight, type JumpHighlight } from './core';
export { blockRangeElements, liveBlockRange } from './core';
export { captureViewState, restoreViewState } from './core';
export type { SharedEditorOptions } from './core';
export { runEditorAction, pageSelectionTextIn } from './actions';
export { editorContextMenuItems, shortcutLabel, type EditorMenuContext } from './contextMenu';
export {
  setEditorStylesheetHooks,
  customCssChangedEvent,
  visualThemeChangedEvent,
  type EditorStylesheetHooks,
} from './customCss';
export {
  blockHtmlTags,
  highlightAliases,
  highlightedLanguageNames,
  htmlSizePattern,
  htmlTagClasses,
  imageProtocols,
  inlineHtmlTags,
  linkProtocols,
  sanitizeUrl,
  strippedHtmlTags,
  type UrlKind,
} from './htmlPolicy';
export { bashExtraCommands, extendBash, highlightLanguages, hljs } from './highlightRegistry';
export {
  confirmAction,
  followLink,
  openDocumentLink,
  openTablePicker,
  pickImage,
  pickLink,
  registerTablePicker,
  requestSearch,
  setConfirmHandler,
  setEditorHost,
  showError,
  showMessage,
  type ConfirmHandler,
  type EditorHost,
  type ImageChoice,
  type LinkChoice,
  type TablePickerOpener,
} from './editorHost';
export { resolveDocumentLink } from './resolveDocumentLink';
export {
  loadMermaid,
  mermaidSecureKeys,
  type MermaidRenderer,
  type MermaidTheme,
} from './mermaidLoader';
export { katexStylesheet } from './katexStylesheet';
export { copyAsHtml, markdownBodyHtml, writeHtmlToClipboard } from './copyAsHtml';
export * from './dialogs';
