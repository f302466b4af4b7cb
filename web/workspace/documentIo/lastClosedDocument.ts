// The one slot that holds the last closed tab, for "reopen closed tab".
// A zustand store, so the menu can enable its entry from `canReopenClosed`.
import { create } from 'zustand';
import type { PendingImageRecord } from '../assets';
import type { RestorableTab } from '..';

/** What closing a tab keeps of it (no view state: a reopened tab starts at the top). */
export interface ClosedTabRecord extends RestorableTab {
  externalDocument: boolean;
  documentEditable: boolean;
  sampleDocument: boolean;
  pendingImages: PendingImageRecord[];
}

interface LastClosedState {
  record: ClosedTabRecord | null;
  canReopenClosed: boolean;
}

export const useLastClosedDocument = create<LastClosedState>()(() => ({
  record: null,
  canReopenClosed: false,
}));

/** The record in the slot, or null. */
export function lastClosedDocument(): ClosedTabRecord | null {
  return useLastClosedDocument.getState().record;
}

/** Puts a record into the slot, replacing the previous one. */
export function rememberClosedDocument(record: ClosedTabRecord): void {
  useLastClosedDocument.setState({ record, canReopenClosed: true });
}

/** Empties the slot. */
export function forgetClosedDocument(): void {
  useLastClosedDocument.setState({ record: null, canReopenClosed: false });
}
