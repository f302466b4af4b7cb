// The session snapshot and its restore: what the page keeps of the open
// documents, the periodic backup, checking a loaded snapshot, merging it
// into the tabs at start-up and the question about unavailable drafts.
export type {
  DraftDecision,
  RestoreResult,
  SessionEntry,
  SessionImage,
  SessionSnapshot,
} from './types';
export { buildSessionSnapshot, keptDraftsSnapshot, sessionEntryOf } from './buildSnapshot';
export {
  sessionBackupDelayMs,
  startSessionBackup,
  type SessionBackupController,
} from './sessionBackup';
export {
  invalidBackupMessage,
  invalidDocumentMessage,
  invalidImageMessage,
  loadSessionSnapshot,
  validateSessionSnapshot,
} from './loadSnapshot';
export { restoreSession } from './restoreSession';
export { recoverDraftToPath } from './recoverDraft';
export {
  answerUnavailableDraft,
  askUnavailableDraft,
  useUnavailableDraftQuestion,
  type DraftQuestion,
  type DraftQuestionAnswer,
} from './draftQuestion';
export { UnavailableDraftDialog } from './UnavailableDraftDialog';
export {
  restoreSessionAtStartup,
  showRestoreToasts,
  type StartupRestoreOptions,
} from './startupRestore';
