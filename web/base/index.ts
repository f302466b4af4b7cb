// What every feature uses beside the sub-folders' own doors (messages,
// settings, markdown, ui): platform detection, idle and paint scheduling,
// line endings, path and string comparison, search over sorted starts,
// toasts' event, command error texts, text counts, the shortcut model and
// its key handling, the registrations the App makes (shell features, the
// export's loader).
export { installIdleCallbackShim } from './idleCallbackShim';
export { applyPlatformClass, isMac } from './platformDetection';
export {
  diskTextForTab,
  fromDiskText,
  keepLineBreaks,
  type LineEnding,
  normalizeLineBreaks,
  toDiskText,
} from './lineEndings';
export { blobToDataUrl, fetchAsDataUrl } from './dataUrl';
export { sameString } from './sameString';
export { lastStartingAtOrBefore } from './sortedSearch';
export { isWindowsStylePath, samePath } from './samePath';
export { afterNextPaint, nextPaint } from './afterNextPaint';
export {
  emitToast,
  errorMessage,
  type ToastDetail,
  toastDurationMs,
  toastEventName,
  type ToastKind,
} from './toast';
export {
  type ExportPipeline,
  type PageWriter,
  hasExportPipeline,
  loadExportPipeline,
  registerExportPipeline,
} from './exportPipeline';
export { scheduleIdle } from './scheduleIdle';
export {
  defaultShortcuts,
  eventToAccelerator,
  findReservedShortcut,
  findShortcutConflict,
  formatAccelerator,
  isValidAccelerator,
  type KeyEventLike,
  loadShortcuts,
  saveShortcuts,
  type ShortcutAction,
  shortcutActions,
  shortcutLabelKeys,
  type ShortcutMap,
  shortcutTable,
} from './shortcuts';
export { countText, emptyCounts, joinCounts, lineFeedCounts, type TextCounts } from './textCounts';
export { registerShellFeatures, type SettingsCategory, shellFeatures } from './shellFeatures';
export {
  handleShortcutKey,
  type ShortcutKeyHandler,
  shortcutRecorderAttribute,
  type WindowAction,
} from './shortcutKeys';
export {
  pickCssFile,
  pickFolders,
  pickHtmlSavePath,
  pickImageFile,
  pickMarkdownFile,
  pickPdfSavePath,
  pickSavePath,
} from './fileDialogs';
