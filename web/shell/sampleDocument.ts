// The sample document: a guide that opens read-only in preview in a new
// untitled tab, fetched from the page's own assets.
import { useDocumentStore } from '../workspace';
import { isCurrentNavigation, raiseNavigationSeq } from '../workspace/documentIo';
import { emitToast, errorMessage } from '../base';
import { setWindowTitle } from './windowTitle';

/** Where the page's build puts the sample document. */
export const sampleDocumentUrl = './sample.md';

/**
 * Opens the sample in a new tab: read-only, marked as the sample, saved
 * (so not dirty), in preview. A newer navigation that started meanwhile
 * wins: the sample then stands down, silently. A failed fetch shows
 * "Could not load sample document (STATUS)" or the fetch failure's text.
 */
export async function openSampleDocument(
  fetchText: (url: string) => Promise<Response> = (url) => fetch(url),
): Promise<void> {
  const token = raiseNavigationSeq();
  try {
    const response = await fetchText(sampleDocumentUrl);
    if (!response.ok) throw new Error(`Could not load sample document (${response.status})`);
    const text = await response.text();
    if (!isCurrentNavigation(token)) return;
    const store = useDocumentStore.getState();
    const id = store.newTab(text);
    store.setDocumentOptions(id, { documentEditable: false, sampleDocument: true });
    store.markSaved(id, undefined, text);
    store.setMode(id, 'preview');
    setWindowTitle(null);
  } catch (error) {
    if (isCurrentNavigation(token)) emitToast(errorMessage(error), 'error');
  }
}
