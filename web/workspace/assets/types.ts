// Shared records of the asset-folder code.

/** The folder beside a document that holds its pasted and dropped images. */
export const assetsDirName = '.vorlane-assets';

/** One image link into the asset folder: the source as written and its file name. */
export interface AssetReference {
  source: string;
  fileName: string;
}

/** A pending image written to disk by a save. */
export interface WrittenImage {
  relPath: string;
  url: string;
  absPath: string;
}

/** What `copyAssetsForNewPath` hands back. */
export interface AssetCopyResult {
  /** The text with the copied images' links rewritten. */
  content: string;
  /** Old link source → new link source, in insertion order. */
  replacements: Map<string, string>;
  /** Removes what the copy created; never fails. */
  rollback: () => Promise<void>;
}

/** A pending image as handed out (bytes are a copy). */
export interface PendingImageRecord {
  relPath: string;
  bytes: Uint8Array;
  mime: string;
}

/** A pending image as handed in (from a closed-tab record or a session snapshot). */
export interface PendingImageInput {
  relPath: string;
  bytes: Uint8Array | readonly number[];
  mime: string;
}

export type TransferMode = 'move' | 'copy';
/** "overwrite" replaces a file of the same name, "rename" picks a free name, none refuses. */
export type TransferConflict = 'overwrite' | 'rename' | null | undefined;
