// Opening, saving and closing documents: the navigation counter, the
// reopen slot and the App commands built on them. (The file commands themselves are
// the platform's typed wrappers, web/platform/commands.ts.)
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
export { tabAfterOpening } from './openingFiles';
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
export { isPendingMove, trackPendingMove } from './pendingMoves';
export { notify, notifyError } from './notify';
export { findTabByPath } from './tabLookup';
export { onInterruptedSaves } from './restoredSaves';
