// The questions the workspace tree asks before it changes files: a plain
// confirmation (delete, discard unsaved changes) and the import-conflict
// choice. One question at a time; `TreeQuestionHost` shows it.
import { create } from 'zustand';

export type ConflictChoice = 'cancel' | 'rename' | 'overwrite';

export type TreeQuestion =
  | { kind: 'confirm'; message: string; resolve(confirmed: boolean): void }
  | { kind: 'conflict'; name: string; resolve(choice: ConflictChoice): void };

export const useTreeQuestion = create<{ question: TreeQuestion | null }>(() => ({
  question: null,
}));

/** Asks for a confirmation; resolves false when declined or dismissed. */
export function askTreeConfirm(message: string): Promise<boolean> {
  return new Promise((resolve) => {
    useTreeQuestion.setState({
      question: {
        kind: 'confirm',
        message,
        resolve: (confirmed) => {
          useTreeQuestion.setState({ question: null });
          resolve(confirmed);
        },
      },
    });
  });
}

/** Asks what to do about a taken file name; Escape and the backdrop answer "cancel". */
export function askFileConflict(name: string): Promise<ConflictChoice> {
  return new Promise((resolve) => {
    useTreeQuestion.setState({
      question: {
        kind: 'conflict',
        name,
        resolve: (choice) => {
          useTreeQuestion.setState({ question: null });
          resolve(choice);
        },
      },
    });
  });
}
