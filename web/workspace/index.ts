// The workspace's model, the bottom of its folders: the store of open
// documents and their tabs, view states, paths, the recent list, the
// workspace folders, the page's own writes in flight (the tracked text
// writes), the heading scan's hook, the outline panel and the confirmation
// dialog. The folders above it (assets; documentIo; session,
// externalChanges; tree, search) each have their own door, so this one
// re-exports none of them.
export {
  useDocumentStore,
  type DocumentStoreState,
  type DocumentOptions,
  type RestorableTab,
} from './documentStore';
export {
  copyEncoding,
  createDefaultTab,
  defaultEncoding,
  isBlankTab,
  nextTabId,
  type DocumentTab,
  type ExternalStatus,
} from './documentTab';
export { isValidViewState, rebaseViewState } from './viewState';
export {
  forgetPendingScroll,
  registerTabEditor,
  scrollEditorToLine,
  tabEditor,
  tabViewState,
} from './tabEditors';
export {
  baseName,
  dirName,
  isSameOrInside,
  isValidFileName,
  joinPath,
  rebasePath,
  relativePath,
} from './paths';
export {
  useHeadings,
  sameHeadings,
  deferredHeadingScanLength,
  deferredHeadingScanDelayMs,
} from './useHeadings';
export { OutlinePanel, type OutlinePanelProps } from './OutlinePanel';
export { ConfirmDialog, type ConfirmDialogProps } from './ConfirmDialog';
export {
  addRecentFile,
  clearRecentFiles,
  rebaseRecentFiles,
  recentFiles,
  reloadRecentFiles,
  removeRecentFile,
  trimRecentFiles,
  useRecentFiles,
} from './recentFiles';
export {
  addWorkspaceRoots,
  refreshWorkspaceTree,
  removeWorkspaceRoot,
  requestTreeRename,
  requestTreeReveal,
  setWorkspaceFolders,
  showWorkspaceRoots,
  storedWorkspaceFolders,
  useWorkspace,
  workspaceRoots,
} from './workspaceFolders';
export { removeRecentInside, parseRecentFiles } from './recentFiles';
export {
  readTreeExpansion,
  saveTreeExpansion,
  parseWorkspaceFolders,
  type PathRequest,
} from './workspaceFolders';
export { noteTabTextVersion } from './tabTextVersions';
export { deferredTextDelayMs, deferredTextLength, useTextValue } from './useTextValue';
export { pendingScrollForTests } from './tabEditors';
export {
  hasPendingWriteTo,
  isPendingWrite,
  trackPendingWrite,
  writeFileTracked,
  writeTextFileTracked,
} from './pendingWrites';
