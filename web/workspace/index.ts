// The page's document side: the store of open documents and their tabs,
// view states, line-ending styles, paths, file dialogs, the heading and
// front-matter scanners, the outline panel and the confirmation dialog; the
// workspace folders with their trees and the recent list; find, search in
// files and quick open.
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
  tabTakesEdits,
  type DocumentTab,
  type EditorMode,
  type ExternalStatus,
  type TextEncoding,
} from './documentTab';
export { isValidViewState, rebaseViewState, type DocumentViewState } from './viewState';
export {
  forgetPendingScroll,
  registerTabEditor,
  scrollEditorToLine,
  tabEditor,
  tabViewState,
} from './tabEditors';
export { samePath, isWindowsStylePath } from '../base/samePath';
export {
  diskTextForTab,
  fromDiskText,
  isUniformCrlf,
  normalizeLineBreaks,
  toDiskText,
  type LineEnding,
  type SplitText,
} from '../base/lineEndings';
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
  pickCssFile,
  pickFolders,
  pickHtmlSavePath,
  pickImageFile,
  pickMarkdownFile,
  pickPdfSavePath,
  pickSavePath,
} from './fileDialogs';
export {
  buildToc,
  cleanHeadingText,
  extractHeadings,
  findHeadingLine,
  frontMatterLineCount,
  frontMatterScanLimit,
  headingSlug,
  parseFrontMatter,
  type FrontMatter,
  type Heading,
} from '../base/markdown';
export {
  useHeadings,
  sameHeadings,
  deferredHeadingScanLength,
  deferredHeadingScanDelayMs,
} from './useHeadings';
export { OutlinePanel, type OutlinePanelProps } from './OutlinePanel';
export { ConfirmDialog, type ConfirmDialogProps } from './ConfirmDialog';
export {
  assetsDirName,
  addPendingImage,
  pendingImageUrl,
  discardPendingImages,
  pendingImagesOf,
  registerPendingImages,
  pendingImagesAsDataUrls,
  findAssetReferences,
  replaceLinks,
  isAssetsDirName,
  resolveImageSrc,
  writePendingImages,
  removeWrittenImages,
  releaseWrittenImages,
  copyAssetsForNewPath,
  removeOrphanedAssets,
  transferDocument,
  deleteDocument,
  type AssetReference,
  type WrittenImage,
  type AssetCopyResult,
  type PendingImageRecord,
  type PendingImageInput,
  type TransferMode,
  type TransferConflict,
} from './assets';
export * from './documentIo';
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
export { FilesPane } from './tree/FilesPane';
export { RecentPane } from './tree/RecentPane';
export { TreeQuestionHost, FileConflictDialog } from './tree/FileConflictDialog';
export * from './externalChanges';
export * from './session';
export { SearchDialogHost } from './search/SearchDialogHost';
export {
  openAtLine,
  openGlobalSearch,
  openQuickOpen,
  openSearch,
  useSearchDialogs,
} from './search/searchDialogs';
export { listWorkspaceFiles, clearWorkspaceFileCache } from './search/workspaceFiles';
export { searchWorkspace, hasSearchScope, quickOpenScore } from './search/workspaceSearch';
