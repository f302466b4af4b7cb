// The mounted editors' handles by tab id, so that menus and commands reach
// the active document's editor.
import type { EditorHandle } from '../editor/Editor';
import { registerEditorHandle } from '../workspace/documentIo/editorHandles';

const handles = new Map<string, EditorHandle>();

/**
 * Records a tab's editor handle (and hands it to the document commands for
 * scrolling and preview refreshes). The returned function forgets it, but
 * only while it is still the recorded one.
 */
export function registerTabEditor(tabId: string, handle: EditorHandle): () => void {
  handles.set(tabId, handle);
  const unregister = registerEditorHandle(tabId, handle);
  return () => {
    unregister();
    if (handles.get(tabId) === handle) handles.delete(tabId);
  };
}

/** The tab's mounted editor, or null. */
export function tabEditor(tabId: string): EditorHandle | null {
  return handles.get(tabId) ?? null;
}
