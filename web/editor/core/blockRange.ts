// Block ranges of widget elements: a widget's element carries the length of
// the Markdown it stands for ("data-block-len"); its live start is wherever
// the view currently puts the element, so text inserted before a widget
// never leaves it with a stale range.
import type { EditorView } from '@codemirror/view';

/** Every element inside the editor that carries a block range. */
export function blockRangeElements(view: EditorView): HTMLElement[] {
  return Array.from(view.contentDOM.querySelectorAll<HTMLElement>('[data-block-len]'));
}

/** The element's live range in the document, or null when it has none. */
export function liveBlockRange(
  view: EditorView,
  element: HTMLElement,
): { from: number; to: number } | null {
  if (!view.contentDOM.contains(element)) return null;
  const length = Number(element.dataset.blockLen);
  if (element.dataset.blockLen === undefined || !Number.isFinite(length) || length < 0) return null;
  let from: number;
  try {
    from = view.posAtDOM(element);
  } catch {
    return null;
  }
  const size = view.state.doc.length;
  from = Math.min(Math.max(0, from), size);
  return { from, to: Math.min(from + length, size) };
}
