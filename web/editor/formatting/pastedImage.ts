// Images pasted or dropped into a document: kept in memory by the
// workspace until the document is saved, linked from the text at once.
import { EditorSelection } from '@codemirror/state';
import type { EditorView } from '@codemirror/view';
import { getLocale, translate } from '../../base/messages';
import { showMessage } from '../host';
import { pastedImageStore } from '../host';

export { setPastedImageStore, type PastedImageStore } from '../host';

let fallbackCounter = 0;

/** A unique image file name: "image-" + a random UUID (or time and counter) + "." + extension. */
export function pastedImageName(extension: string): string {
  const id =
    typeof crypto !== 'undefined' && typeof crypto.randomUUID === 'function'
      ? crypto.randomUUID()
      : `${Date.now()}-${++fallbackCounter}`;
  return `image-${id}.${extension}`;
}

/**
 * Registers the bytes as a pending image of the document `owner` and
 * inserts "![](.vorlane-assets/NAME)" at the cursor, on a line of its own;
 * says the image is written when the document is saved. Without a store
 * (a bare editor), in a read-only document or a closed view nothing
 * happens.
 */
export function insertPastedImage(
  view: EditorView,
  bytes: Uint8Array,
  extension = 'png',
  type = 'image/png',
  owner = '',
): void {
  const store = pastedImageStore();
  if (!store || !view.dom.isConnected || view.state.readOnly) return;
  const relPath = `${store.assetsDirName}/${pastedImageName(extension)}`;
  store.addPendingImage(relPath, bytes, type, owner);
  const cursor = view.state.selection.main.head;
  const line = view.state.doc.lineAt(cursor);
  const link = `![](${relPath})`;
  const insert = cursor === line.from && line.text.trim() === '' ? `${link}\n` : `\n${link}\n`;
  view.dispatch({
    changes: { from: cursor, insert },
    selection: EditorSelection.cursor(cursor + insert.length),
    userEvent: 'input.image',
    scrollIntoView: true,
  });
  showMessage(translate(getLocale(), 'toast.imagePending'));
}
