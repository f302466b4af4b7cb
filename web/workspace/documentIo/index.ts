// Opening, saving and closing documents: the pending-write table with the
// page's two tracked text writes, the navigation counter, the reopen slot
// and the App commands built on them. (The file commands themselves are
// the platform's typed wrappers, web/platform/commands.ts.)
export {
  isPendingWrite,
  trackPendingWrite,
  writeFileTracked,
  writeTextFileTracked,
} from './pendingWrites';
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
