// The page's only door to the native side: the typed commands, events,
// channels, windows, dialogs, clipboard, opener and OS facts. Everything
// here wraps `window.__VORLANE__`, which the shell injects before the page
// loads; every failed command rejects with a `CommandError`.
export type { BridgeEvent, BridgeChannel, VorlaneBridge } from './bridge';
export { bridge } from './bridge';
export {
  listen,
  Channel,
  convertFileSrc,
  platformName,
  hasBridge,
  acceleratedCompositing,
} from './core';
export type { UnlistenFn } from './core';
export * from './commands';
export {
  onOpenFile,
  onFileChanged,
  onDirChanged,
  onSaveInterrupted,
  type InterruptedSave,
  type PathHandler,
} from './events';
export { getCurrentWindow, WindowEvents } from './window';
export type { AppWindow, FileDragEvent, PhysicalPosition } from './window';
export { openDialog, saveDialog, messageDialog } from './dialog';
export type {
  DialogFilter,
  OpenDialogOptions,
  SaveDialogOptions,
  MessageDialogOptions,
} from './dialog';
export { readClipboardText, writeClipboardText } from './clipboard';
export { readClipboardImage, writeClipboardImage } from './clipboardImage';
export { openUrl, revealItemsInDir } from './opener';
export { getVersion, osLocale } from './app';
export { versionedTextLength } from './textVersions';
