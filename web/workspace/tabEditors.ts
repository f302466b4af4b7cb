// The mounted editors by tab id: the one place where menus, document
// commands and the session reach a tab's editor (its selection, scrolling,
// preview refresh and view state). A scroll asked for a tab whose editor is
// not mounted yet is kept and applied when that editor registers.
import type { EditorHandle, DocumentViewState } from '../editor';

const editors = new Map<string, EditorHandle>();
let pendingScroll: { tabId: string; line: number } | null = null;
const registrationListeners = new Set<(tabId: string) => void>();

/**
 * Calls `listener` with the tab's id each time an editor is registered for
 * a tab (mounted, or mounted again after a reload); answers its removal.
 */
export function onTabEditorRegistered(listener: (tabId: string) => void): () => void {
  registrationListeners.add(listener);
  return () => registrationListeners.delete(listener);
}

function scrollNextFrame(editor: EditorHandle, line: number): void {
  requestAnimationFrame(() => editor.scrollToLine(line));
}

/**
 * Records a tab's mounted editor and applies a scroll kept for that tab.
 * The returned function forgets it, but only while it is still the recorded
 * one, so a remounted editor survives its predecessor's clean-up.
 */
export function registerTabEditor(tabId: string, editor: EditorHandle): () => void {
  editors.set(tabId, editor);
  for (const listener of registrationListeners) listener(tabId);
  if (pendingScroll?.tabId === tabId) {
    const { line } = pendingScroll;
    pendingScroll = null;
    scrollNextFrame(editor, line);
  }
  return () => {
    if (editors.get(tabId) === editor) editors.delete(tabId);
  };
}

/** The tab's mounted editor, or null. */
export function tabEditor(tabId: string): EditorHandle | null {
  return editors.get(tabId) ?? null;
}

/** The current view state of a tab's editor, or undefined when none is mounted for it. */
export function tabViewState(tabId: string): DocumentViewState | undefined {
  return editors.get(tabId)?.getViewState();
}

/** Scrolls the tab's editor to a line on the next frame, or keeps it for its mount. */
export function scrollEditorToLine(tabId: string, line: number): void {
  const editor = editors.get(tabId);
  if (editor) {
    pendingScroll = null;
    scrollNextFrame(editor, line);
  } else {
    pendingScroll = { tabId, line };
  }
}

/** Drops a kept scroll (a newer navigation replaces it). */
export function forgetPendingScroll(): void {
  pendingScroll = null;
}

/** The kept scroll, for tests. */
export function pendingScrollForTests(): { tabId: string; line: number } | null {
  return pendingScroll;
}
