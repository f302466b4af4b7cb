// The unsaved-changes question: one pending request at a time, answered by
// the `SaveChangesPrompt` dialog that the App renders.
import { create } from 'zustand';
import type { DocumentTab } from '..';

export type SaveChangesAnswer = 'save' | 'discard' | 'cancel';

export interface SaveChangesRequest {
  /** The document's path, or null for an untitled one. */
  path: string | null;
  answer(choice: SaveChangesAnswer): void;
}

export const useSaveChangesRequest = create<{ request: SaveChangesRequest | null }>()(() => ({
  request: null,
}));

/**
 * Asks whether to save the tab's changes; resolves "save", "discard" or
 * "cancel" (also Escape and a click beside the dialog). A question still
 * open when a new one is asked is answered "cancel", so nothing waits forever
 * and nothing is dropped without an answer.
 */
export function askSaveChanges(tab: Pick<DocumentTab, 'path'>): Promise<SaveChangesAnswer> {
  useSaveChangesRequest.getState().request?.answer('cancel');
  return new Promise<SaveChangesAnswer>((resolve) => {
    const request: SaveChangesRequest = {
      path: tab.path,
      answer(choice) {
        if (useSaveChangesRequest.getState().request === request) {
          useSaveChangesRequest.setState({ request: null });
        }
        resolve(choice);
      },
    };
    useSaveChangesRequest.setState({ request });
  });
}

/** Answers the open question, if any. */
export function answerSaveChanges(choice: SaveChangesAnswer): void {
  useSaveChangesRequest.getState().request?.answer(choice);
}
