// The question about a draft whose file moved, went, cannot be read or
// changed on disk: save it elsewhere, discard it, or keep it in the backup.
// One question at a time, answered by `UnavailableDraftDialog`.
import { create } from 'zustand';
import { getLocale, translate } from '../../base/messages';
import { emitToast, errorMessage, pickSavePath } from '../../base';
import { documentAppHost, findTabByPath } from '../documentIo';
import { baseName } from '..';
import { recoverDraftToPath } from './recoverDraft';
import type { DraftDecision, SessionEntry } from './types';

export type DraftQuestionAnswer = 'save-as' | 'discard' | 'cancel';

export interface DraftQuestion {
  /** The draft's path, or null for an untitled one. */
  path: string | null;
  answer(choice: DraftQuestionAnswer): void;
}

export const useUnavailableDraftQuestion = create<{ question: DraftQuestion | null }>()(() => ({
  question: null,
}));

function ask(path: string | null): Promise<DraftQuestionAnswer> {
  useUnavailableDraftQuestion.getState().question?.answer('cancel');
  return new Promise((resolve) => {
    const question: DraftQuestion = {
      path,
      answer(choice) {
        if (useUnavailableDraftQuestion.getState().question === question) {
          useUnavailableDraftQuestion.setState({ question: null });
        }
        resolve(choice);
      },
    };
    useUnavailableDraftQuestion.setState({ question });
  });
}

/** Answers the open question, if any (the App's teardown and close flow answer "cancel"). */
export function answerUnavailableDraft(choice: DraftQuestionAnswer): void {
  useUnavailableDraftQuestion.getState().question?.answer(choice);
}

/**
 * Asks about a draft. "discard" drops it; nothing (null) keeps it in the
 * backup; "Save As…" asks for a path (the draft's file name proposed) and
 * answers the draft as saved there. A cancelled save dialog answers
 * nothing; a path open in a tab, or a failed save, shows an error toast and
 * answers nothing. While the window is closing nothing is asked.
 */
export async function askUnavailableDraft(entry: SessionEntry): Promise<DraftDecision> {
  if (documentAppHost().isAppClosing()) return null;
  const choice = await ask(entry.path);
  if (choice === 'discard') return 'discard';
  if (choice === 'cancel') return null;
  try {
    const path = await pickSavePath(entry.path === null ? null : baseName(entry.path));
    if (path === null) return null;
    if (findTabByPath(path)) throw new Error(translate(getLocale(), 'tabs.pathOpen'));
    return await recoverDraftToPath(entry, path);
  } catch (error) {
    emitToast(errorMessage(error), 'error');
    return null;
  }
}
