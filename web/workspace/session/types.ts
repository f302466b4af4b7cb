// The session snapshot: what the page keeps of its open documents so that
// they (unsaved text and pasted images included) come back at the next start.
import type { EditorMode } from '../../base/settings';
import type { TextEncoding } from '../../platform';
import type { LineEnding } from '../../base';
import type { DocumentViewState } from '../../editor';

/** A pending image in a snapshot; `bytes` are integers 0-255. */
export interface SessionImage {
  relPath: string;
  bytes: number[];
  mime: string;
}

/** One open document: its tab without id, revision and external status, plus its images. */
export interface SessionEntry {
  path: string | null;
  content: string;
  diskContent: string;
  dirty: boolean;
  mode: EditorMode;
  encoding: TextEncoding;
  /** The file's line-ending style; absent in older snapshots, read as "lf". */
  lineEnding?: LineEnding;
  externalDocument: boolean;
  documentEditable: boolean;
  sampleDocument: boolean;
  welcomeDismissed: boolean;
  fileIdentity?: string | null;
  viewState?: DocumentViewState;
  pendingImages: SessionImage[];
}

export interface SessionSnapshot {
  version: 1;
  /** Always true when written; older snapshots without it get the duplicate clean-up. */
  legacyUntitledCleaned?: boolean;
  /** Index of the active tab within `tabs` (0 when it was not saved). */
  activeIndex: number;
  tabs: SessionEntry[];
}

export interface RestoreResult {
  /** Paths where drafts were saved through the unavailable-draft dialog. */
  recoveredPaths: string[];
  /** Entries kept in the backup without a tab (they get their chance at the next start). */
  deferredTabs: SessionEntry[];
  /** Paths that could not be read. */
  unavailablePaths: string[];
}

/** The answer about a draft whose file is gone, unreadable or changed. */
export type DraftDecision = 'discard' | SessionEntry | null;
