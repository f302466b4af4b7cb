// What an external-change check does with a tab once it has read the file.
// Plain logic: the texts are compared in the tab's own form (a CRLF
// document's disk text in LF form), so a CRLF file never looks changed.

export type ExternalChangeAction =
  /** The file holds the editor's text: the tab becomes clean. */
  | 'markSaved'
  /** The file holds what the tab last read: nothing changed on disk. */
  | 'clearStatus'
  /** Both sides changed: keep the edits, mark the tab "conflict". */
  | 'conflict'
  /** Only the file changed: take over its text. */
  | 'reload';

export interface ExternalChangeInput {
  /** The file's text in the tab's form. */
  diskText: string;
  /** The editor's text. */
  content: string;
  /** The text the tab last read or wrote. */
  diskContent: string;
  dirty: boolean;
}

/** The first rule that holds, in the order of the union above. */
export function decideExternalChange(input: ExternalChangeInput): ExternalChangeAction {
  if (input.diskText === input.content) return 'markSaved';
  if (input.diskText === input.diskContent) return 'clearStatus';
  if (input.dirty) return 'conflict';
  return 'reload';
}
