// Lookups in the document store that the commands repeat after every await.
import { useDocumentStore, type DocumentTab } from '..';
import { samePath } from '../../base';

export function findTab(id: string): DocumentTab | undefined {
  return useDocumentStore.getState().tabs.find((t) => t.id === id);
}

/** The open tab whose path names the same file, if any. */
export function findTabByPath(path: string): DocumentTab | undefined {
  return useDocumentStore.getState().tabs.find((t) => t.path !== null && samePath(t.path, path));
}

/** True when a tab other than `id` holds a path naming the same file. */
export function otherTabHasPath(id: string, path: string): boolean {
  return useDocumentStore
    .getState()
    .tabs.some((t) => t.id !== id && t.path !== null && samePath(t.path, path));
}

export function isActiveTab(id: string): boolean {
  return useDocumentStore.getState().getActive().id === id;
}
