// Changes made to open documents by other programs: the checks, the file
// watch that follows the open paths, and the reload dialog.
export {
  decideExternalChange,
  type ExternalChangeAction,
  type ExternalChangeInput,
} from './decision';
export { handleExternalChange } from './handleExternalChange';
export { mountExternalChecks, unmountExternalChecks } from './checkGuard';
export { stopWatchingFiles, syncWatchedFiles, watchedPaths } from './watchChain';
export { startExternalChangeWatch } from './externalChangeWatch';
export { askReloadChangedFile, reloadActiveTab, showActiveTabStatus } from './reloadActiveTab';
export {
  closeReloadDialog,
  openReloadDialog,
  useReloadDialog,
  whenReloadDialogClosed,
} from './reloadDialogState';
export { ReloadDialog, ReloadDialogHost, type ReloadDialogProps } from './ReloadDialog';
