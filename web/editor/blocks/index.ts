// What the preview's block widgets share: source areas edited in place and
// their text (one walk shared with table cells), entering and leaving a
// block, writing a block back to the document, blocks selected as a whole,
// and the widget being typed in. Every operation reads the widget's range
// live from the DOM, so a widget whose Markdown moved or vanished does
// nothing instead of writing to a wrong place.
export { editableText, type DomPoint, type EditableTextOptions } from './editableText';
export {
  caretOffset,
  insertIntoSource,
  makeSourceArea,
  setCaretOffset,
  sourceText,
} from './sourceArea';
export {
  bindClickToCaret,
  bindMarginClicks,
  documentEdgeKey,
  enterNewBlock,
  enterOnceDrawn,
  exitBlock,
  exitBlockOntoNewLine,
  focusBlock,
  focusBlockAt,
  nearestTextLine,
  setBlockEnterer,
  startBlockEditing,
} from './blockEdges';
export {
  deleteBlock,
  flushSourceWriteBacks,
  flushSourceWriteBacksWithin,
  replaceBlock,
} from './writeBack';
export { makeSelectableBlock } from './blockSelection';
export {
  bindSourceEditing,
  redrawFocusedSource,
  runFocusedUndoHandler,
  type SourceEditingOptions,
} from './sourceEditing';
export { focusedBlockWidget, keepWhileFocused } from './focusedBlock';
