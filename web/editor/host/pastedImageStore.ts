// Where pasted and dropped images wait until their document is saved. The
// workspace owns that store; the application registers it here, a module
// with no imports, so the registration does not pull the editor into the
// application's first chunk.

/** What the workspace provides for pasted images (the editor does not import it). */
export interface PastedImageStore {
  /** The asset folder's name, beside the document. */
  assetsDirName: string;
  /** Keeps the bytes under the link source until the owner's document is saved. */
  addPendingImage(relPath: string, bytes: Uint8Array, mime: string, owner: string): void;
}

let store: PastedImageStore | null = null;

/** Registers (or with null removes) the store of pasted images. */
export function setPastedImageStore(next: PastedImageStore | null): void {
  store = next;
}

/** The registered store, or null in a bare editor. */
export function pastedImageStore(): PastedImageStore | null {
  return store;
}
