// The options an editor shares with its preview, formatting and content
// events: read at each rebuild, so changing them needs no reconfigure.

/** Options the core shares with the preview; read at each rebuild, so changes need no reconfigure. */
export interface SharedEditorOptions {
  filePath: string | null;
  readOnly: boolean;
  /** The tab's id: owner of the images pasted into its document. */
  documentId?: string;
}
