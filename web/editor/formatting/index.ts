// The editor's formatting: named formatting actions, the formatting keys,
// typing around a selection, paste (HTML as Markdown, images) and drop.
export { runFormattingAction } from './runFormattingAction';
export { formattingKeymap, formattingKeys } from './keymap';
export { formattingTyping } from './typing';
export { insertNewlineLeavingList } from './listExit';
export { formattingContentEvents } from './pasteAndDrop';
export { setPastedImageStore, insertPastedImage, type PastedImageStore } from './pastedImage';
export { htmlToMarkdown } from './htmlToMarkdown';
export { toggleWrap } from './toggleWrap';
export { stripLinePrefix, toggleLinePrefix, setHeadingLevel } from './linePrefix';
export { insertLink, insertImage, insertBlockAfterLine } from './insertions';
export { clipboardAction, pageSelectionTextIn } from './clipboard';
