// The mounted editors by tab id, and the one pending scroll to a followed
// link's heading. A scroll asked for a tab whose editor is not mounted yet
// is kept and applied when that editor registers.
import type { Heading } from '../../base/markdown';

/** The part of the editor's handle that document commands and the outline use. */
export interface DocumentEditor {
  scrollToLine(line: number): void;
  refreshPreview(): void;
  /** The outline of `text` when it is the editor's current text, else null. */
  headings?(text: string): Heading[] | null;
}

const editors = new Map<string, DocumentEditor>();
let pendingScroll: { tabId: string; line: number } | null = null;

function scrollNextFrame(editor: DocumentEditor, line: number): void {
  requestAnimationFrame(() => editor.scrollToLine(line));
}

/**
 * Registers a tab's mounted editor and applies a scroll kept for that tab.
 * The returned function unregisters it, but only while it is still the
 * registered one, so a remounted editor survives its predecessor's clean-up.
 */
export function registerEditorHandle(tabId: string, editor: DocumentEditor): () => void {
  editors.set(tabId, editor);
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
export function editorOf(tabId: string): DocumentEditor | null {
  return editors.get(tabId) ?? null;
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
