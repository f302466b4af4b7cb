// The editor's lowest layer: the Markdown language and its chunked parser,
// the document's text and counts, the block ranges widgets carry, pending
// change reports and the view's other reports, the mode, the search-match
// and jump highlights, typewriter scrolling, the reveal rule,
// the heading outline, view-state capture and the AI selection helpers.
// Nothing here imports the rest of the editor.
export {
  aiResultSpec,
  captureAiSelectionIn,
  nearestOccurrence,
  type AiSelection,
} from './aiSelection';
export {
  blockRangeElements,
  liveBlockRange,
  setBlockRange,
  widgetEndingAt,
  widgetStartingAt,
} from './blockRange';
export { caretRest } from './caretRest';
export { deferredChangeReportLength, reportsAfterFrame } from './changeReportTiming';
export { chunkedSyntaxHighlighting } from './chunkedHighlighting';
export {
  ChunkedMarkdownParser,
  chunkedParseMinLength,
  chunkTargetLength,
  isChunkedTree,
  unparsedRanges,
} from './chunkedParser';
export { countDocAtIdle, docCounts } from './docCounts';
export { docText, noteDocChange, seedDocText } from './docText';
export { editorHighlightStyle } from './highlightStyle';
export { editorModeField, setEditorMode } from './editorMode';
export {
  editorReports,
  flushEditorReport,
  hasUnreportedEdit,
  reportEditorPosition,
  type EditorReportCallbacks,
} from './editorReports';
export {
  clampLine,
  jumpHighlightField,
  jumpHighlightMs,
  setJumpHighlight,
  type JumpHighlight,
  type JumpVariant,
} from './jumpHighlight';
export { jumpToLine, lineJumps } from './lineJump';
export { stubLayoutForEditorTests } from './layoutStub';
export { editorMarkdown } from './markdownSupport';
export {
  editorHeadingSites,
  headingScansField,
  keepHeadingReading,
  type SitesFromLine,
} from './outlineHeadings';
export { parseToViewport } from './parseToViewport';
export {
  flushPendingEditorChanges,
  forgetPendingReport,
  holdPendingReport,
  installShortcutFlush,
} from './pendingReports';
export { readOnlyFilter, toggleTaskEvent } from './readOnlyFilter';
export { neverReveal, visibleDecorations, type RevealBounds } from './reveal';
export { sameTextRange } from './sameTextRange';
export { searchComponentMarks } from './searchComponentMarks';
export {
  clampSearchMatch,
  currentSearchMatch,
  searchMatchExtension,
  searchMatchField,
  setSearchMatch,
  type SearchMatch,
} from './searchMatch';
export type { SharedEditorOptions } from './sharedOptions';
export { textDifference } from './textDifference';
export { typewriterScrolling } from './typewriterScrolling';
export {
  captureViewState,
  restoreViewState,
  type DocumentViewState,
  type TableCellPlace,
} from './viewStateCapture';
export { frontMatterSyntax } from './frontMatterSyntax';
export { tableRuleSyntax } from './tableRuleSyntax';
