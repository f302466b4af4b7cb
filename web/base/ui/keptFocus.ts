// Regions that keep the keyboard focus when a document comes to the front.
// Showing a document normally gives its editor the focus, so typing goes on
// there; but a person who picked the document in the workspace tree is
// still working in the tree, and the keys its menu shows (Ctrl+X to cut the
// file, Delete to delete it) must reach the tree, never edit the document.

/** The attribute that marks a region keeping its focus (the workspace tree). */
export const keepsFocusAttribute = 'data-keeps-focus';

/** Whether the focused element lies in a region that keeps the focus. */
export function focusKeptElsewhere(doc: Document = document): boolean {
  const active = doc.activeElement;
  return active instanceof Element && active.closest(`[${keepsFocusAttribute}]`) !== null;
}
