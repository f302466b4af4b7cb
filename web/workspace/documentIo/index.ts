// Opening, saving and closing documents: the file-command wrappers, the
// pending-write table, the navigation counter, the reopen slot and the App
// commands built on them.
export {
  copyFileToDir,
  copyFileToDirOverwrite,
  copyFileToDirStrict,
  createDir,
  createFile,
  findRenamedFile,
  isDirectory,
  listDir,
  moveFileToDir,
  readTextContent,
  readTextFile,
  removePath,
  renamePath,
  revealItemsInDir,
  unwatchDir,
  unwatchFile,
  watchDirs,
  watchFile,
  writeBinary,
  writeFile,
  writeTextFile,
  type DirEntry,
  type TextFileContent,
} from './commands';
export { ExternalConflictError, ExternalFileMissingError, fileCommandError } from './fileErrors';
export { isPendingWrite, trackPendingWrite } from './pendingWrites';
export { currentNavigationSeq, isCurrentNavigation, raiseNavigationSeq } from './navigationSeq';
export {
  forgetClosedDocument,
  lastClosedDocument,
  rememberClosedDocument,
  useLastClosedDocument,
  type ClosedTabRecord,
} from './lastClosedDocument';
export {
  documentAppHost,
  setDocumentAppHost,
  type DocumentAppHost,
  type SessionBackupFlush,
} from './appHost';
export { clearLastFile, getLastFile, storeLastFile } from './lastFile';
export { renameOpenDocument } from './renameOpenDocument';
export {
  addDocumentFolder,
  documentFolderOf,
  planDocumentFolder,
  rootCovers,
  type DocumentFolderPlan,
} from './documentFolder';
export { loadFile, openFile, type LoadFileOptions } from './loadFile';
export { saveAs, saveTab } from './saveTab';
export { createFrontMatter, handleNewFile, localDateText, newDocumentText } from './newDocument';
export {
  answerSaveChanges,
  askSaveChanges,
  useSaveChangesRequest,
  type SaveChangesAnswer,
  type SaveChangesRequest,
} from './saveChangesPrompt';
export { SaveChangesPrompt } from './SaveChangesPrompt';
export { handleCloseFile, handleReopenClosed, isClosingTabs } from './closeFile';
export { saveAllBeforeRestart } from './saveAllBeforeRestart';
