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

/** Marks an element with the range of Markdown it stands for. */
export function setBlockRange(element: HTMLElement, from: number, to: number): void {
  element.dataset.blockFrom = String(from);
  element.dataset.blockTo = String(to);
  element.dataset.blockLen = String(Math.max(0, to - from));
}

/** The drawn widget whose live range starts at `pos`, if any. */
export function widgetStartingAt(view: EditorView, pos: number): HTMLElement | null {
  for (const element of view.contentDOM.querySelectorAll<HTMLElement>('[data-block-len]')) {
    const range = liveBlockRange(view, element);
    if (range && range.from === pos) return element;
  }
  return null;
}

/** The drawn widget whose live range ends at `pos`, if any. */
export function widgetEndingAt(view: EditorView, pos: number): HTMLElement | null {
  for (const element of view.contentDOM.querySelectorAll<HTMLElement>('[data-block-len]')) {
    const range = liveBlockRange(view, element);
    if (range && range.to === pos) return element;
  }
  return null;
}
