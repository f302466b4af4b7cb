// The view and editing commands the menus reach: editor actions with the
// read-only refusal, source/preview switching, focus and typewriter modes,
// editor zoom, full screen, and the switch between reading and editing.
import { getCurrentWindow } from '../platform';
import { emitToast } from '../base';
import { useDocumentStore, tabEditor } from '../workspace';
import type { EditorMode } from '../base/settings';
import { getLocale, translate } from '../base/messages';
import { flushPendingEditorChanges } from '../editor';

function notify(key: string): void {
  emitToast(translate(getLocale(), key), 'info');
}

/** Actions a read-only document still allows. */
const readOnlyActions: ReadonlySet<string> = new Set(['copy', 'selectAll', 'copyHtml']);

export interface FindRequest {
  (replace: boolean, query: string): void;
}

/**
 * Runs a named editor action on the active document. "find" and
 * "findReplace" open the find dialog seeded with the trimmed selection; on a
 * read-only document every other action except copy, select all and copy
 * as HTML is refused with a hint.
 */
export function runEditorAction(name: string, openFind: FindRequest): void {
  // A menu item keeps the focus where it was, so edits still held (a code
  // block's text waiting for a typing pause) are written first: the action
  // (copy as HTML, a format over the selection) must see them.
  flushPendingEditorChanges();
  const tab = useDocumentStore.getState().getActive();
  const editor = tabEditor(tab.id);
  if (name === 'find' || name === 'findReplace') {
    openFind(name === 'findReplace', (editor?.getSelectedText() ?? '').trim());
    return;
  }
  if (!tab.documentEditable && !readOnlyActions.has(name)) {
    notify('toast.previewReadOnly');
    return;
  }
  editor?.runAction(name);
}

/** Switches the active document between preview and source; refused while read-only. */
export function toggleEditorMode(): void {
  const store = useDocumentStore.getState();
  const tab = store.getActive();
  if (!tab.documentEditable) {
    notify('toast.previewMode');
    return;
  }
  store.setMode(tab.id, tab.mode === 'preview' ? 'source' : 'preview');
}

/** Sets the active document's mode without further checks. */
export function setEditorMode(mode: EditorMode): void {
  const store = useDocumentStore.getState();
  store.setMode(store.getActive().id, mode);
}

/** Flips focus mode; switching it on shows how to leave it. */
export function handleToggleFocus(): void {
  const store = useDocumentStore.getState();
  store.toggleFocusMode();
  if (useDocumentStore.getState().focusMode) notify('toast.focusHint');
}

/** Flips typewriter mode; switching it on shows how to leave it. */
export function handleToggleTypewriter(): void {
  const store = useDocumentStore.getState();
  store.toggleTypewriterMode();
  if (useDocumentStore.getState().typewriterMode) notify('toast.typewriterHint');
}

/** The zoom after one step in or out: steps of 10 within 80–150. */
export function steppedZoom(zoom: number, direction: 1 | -1): number {
  return Math.min(150, Math.max(80, zoom + direction * 10));
}

/** Asks the window whether it is in full screen and sets the opposite; reports nothing. */
export async function toggleFullscreen(): Promise<void> {
  const appWindow = getCurrentWindow();
  try {
    await appWindow.setFullscreen(!(await appWindow.isFullscreen()));
  } catch {
    // Full screen is a convenience; a shell that refuses it changes nothing.
  }
}

/**
 * Switches the active document between read-only preview and editing.
 * Switching to editing first gives the editor the document's current text;
 * switching to reading puts the tab in preview. A hint toast follows.
 */
export function setDocumentEditable(editable: boolean): void {
  const store = useDocumentStore.getState();
  const tab = store.getActive();
  if (tab.documentEditable === editable) return;
  if (editable) tabEditor(tab.id)?.resetContent(tab.content);
  else store.setMode(tab.id, 'preview');
  store.setDocumentOptions(tab.id, { documentEditable: editable });
  notify(editable ? 'toast.editMode' : 'toast.previewMode');
}
