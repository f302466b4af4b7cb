// The opens of files whose text is still being read, and the tab a
// document command (save, Save As, export) acts on meanwhile. Until an
// opened file's text has arrived it has no tab: the window still shows
// what it showed before, in an empty window the blank tab, which holds no
// document. A command asked for right after File › Open means the file
// being opened; the blank tab must never be written (its empty text would
// land over whatever path the save is given, the opened file's included).
import { isBlankTab, useDocumentStore, type DocumentTab } from '..';
import { findTab } from './tabLookup';

const opening = new Set<Promise<unknown>>();

/** Counts `open` (the read of a file into a tab) as running until it settles; answers it. */
export function trackOpening<T>(open: Promise<T>): Promise<T> {
  opening.add(open);
  const forget = () => opening.delete(open);
  open.then(forget, forget);
  return open;
}

/** Resolves once no open is running (opens started meanwhile included). */
async function whenOpeningSettled(): Promise<void> {
  while (opening.size > 0) await Promise.allSettled([...opening]);
}

/**
 * The tab a document command acts on: the tab `id` (by default the active
 * one) as it stands now. When that is the blank tab of an empty window and
 * files are being opened, the command waits for them and acts on the tab
 * active then. Undefined for an unknown id.
 */
export async function tabAfterOpening(id?: string): Promise<DocumentTab | undefined> {
  const store = useDocumentStore.getState;
  const tab = id === undefined ? store().getActive() : findTab(id);
  if (!tab || !isBlankTab(tab) || opening.size === 0) return tab;
  await whenOpeningSettled();
  return store().getActive();
}

/**
 * `tabAfterOpening` for a save: the blank tab of an empty window holds no
 * document and is never written (undefined).
 */
export async function tabToSave(id?: string): Promise<DocumentTab | undefined> {
  const tab = await tabAfterOpening(id);
  return tab && !isBlankTab(tab) ? tab : undefined;
}
