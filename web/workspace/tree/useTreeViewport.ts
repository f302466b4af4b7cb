// Which of a workspace tree's rows are rendered, and scrolling a row into
// view. A short tree renders all its rows; a long one only those in view of
// its scrolling ancestor and a margin around them, with padding standing in
// for the rest, so a folder of thousands of files stays cheap to show.
import {
  useEffect,
  useLayoutEffect,
  useReducer,
  useRef,
  useState,
  type CSSProperties,
  type RefObject,
} from 'react';
import type { TreeRowList } from './treeRows';

/** Rows beyond each edge of the view, so scrolling shows no gap. */
const overscanRows = 30;
const estimatedRowHeight = 24;
/** Trees with at least this many rows render only the rows in view. */
const virtualTreeMinRows = 200;

/** The nearest ancestor that scrolls vertically. */
function scrollParent(element: HTMLElement): HTMLElement | null {
  for (let node = element.parentElement; node; node = node.parentElement) {
    const overflow = getComputedStyle(node).overflowY;
    if (overflow === 'auto' || overflow === 'scroll') return node;
  }
  return null;
}

/** Where the list's top sits in its scroller's content. */
function offsetInScroller(list: HTMLElement, scroller: HTMLElement): number {
  return (
    list.getBoundingClientRect().top - scroller.getBoundingClientRect().top + scroller.scrollTop
  );
}

export interface TreeViewport {
  /** The rendered rows are those from `first` up to (not including) `last`. */
  first: number;
  last: number;
  /** The list's padding for the rows left out, or nothing for a short tree. */
  style: CSSProperties | undefined;
  /**
   * Scrolls the row of `path` into view on the next frame that has it (a
   * revealed row may wait for its folders' listings).
   */
  scrollToRow(path: string): void;
}

/**
 * The viewport of the list `listRef` showing `rows` (each a `.tree-row`,
 * all of one height, measured after every render).
 */
export function useTreeViewport(
  listRef: RefObject<HTMLElement | null>,
  rows: TreeRowList,
): TreeViewport {
  const rowCount = rows.length;
  const [rowHeight, setRowHeight] = useState(estimatedRowHeight);
  const virtual = rowCount >= virtualTreeMinRows;
  // The rows in view are followed for a short tree too, silently, so that
  // the render in which a folder of thousands of files arrives draws only
  // the rows in view, in one pass; only a long tree renders again when they
  // change.
  const view = useRef({ first: 0, last: 40 });
  const virtualNow = useRef(virtual);
  virtualNow.current = virtual;
  const [, redraw] = useReducer((count: number) => count + 1, 0);
  const updateRange = useRef<(() => void) | null>(null);
  useLayoutEffect(() => {
    const list = listRef.current;
    const scroller = list && scrollParent(list);
    if (!list || !scroller) return;
    const update = () => {
      const top = scroller.scrollTop - offsetInScroller(list, scroller);
      const first = Math.max(0, Math.floor(top / rowHeight));
      const last = Math.max(first, Math.ceil((top + scroller.clientHeight) / rowHeight));
      if (view.current.first === first && view.current.last === last) return;
      view.current = { first, last };
      if (virtualNow.current) redraw();
    };
    update();
    updateRange.current = update;
    scroller.addEventListener('scroll', update, { passive: true });
    const resize = typeof ResizeObserver === 'function' ? new ResizeObserver(update) : null;
    resize?.observe(scroller);
    return () => {
      updateRange.current = null;
      scroller.removeEventListener('scroll', update);
      resize?.disconnect();
    };
  }, [listRef, rowHeight]);
  // When the rows change (a folder of thousands arrives), the first frame
  // draws the rows in view alone; the margin around them follows a frame
  // later, so the person sees the folder's first screen sooner.
  const settledCount = useRef(rowCount);
  const margin = settledCount.current === rowCount ? overscanRows : 0;
  useEffect(() => {
    if (settledCount.current === rowCount) return;
    if (!virtual) {
      settledCount.current = rowCount;
      return;
    }
    const frame = requestAnimationFrame(() => {
      settledCount.current = rowCount;
      redraw();
    });
    return () => cancelAnimationFrame(frame);
  }, [rowCount, virtual]);
  // The list may have moved in its scroller (a tree above it grew).
  useLayoutEffect(() => updateRange.current?.(), [rowCount]);
  // The real row height, measured after every render and stored only when it
  // differs, so it settles after one pass.
  // eslint-disable-next-line react-hooks/exhaustive-deps
  useLayoutEffect(() => {
    const height = listRef.current?.querySelector<HTMLElement>('.tree-row')?.offsetHeight;
    if (height && height !== rowHeight) setRowHeight(height);
  });

  // The row to show, kept until the frame after a render that has it.
  const [scrollTo, setScrollTo] = useState<string | null>(null);
  useEffect(() => {
    if (scrollTo === null) return;
    const index = rows.indexOf(scrollTo);
    if (index < 0) return;
    const frame = requestAnimationFrame(() => {
      setScrollTo(null);
      const list = listRef.current;
      const scroller = list && scrollParent(list);
      if (!list || !scroller) return;
      const top = offsetInScroller(list, scroller) + index * rowHeight;
      if (top < scroller.scrollTop) scroller.scrollTop = top;
      else if (top + rowHeight > scroller.scrollTop + scroller.clientHeight)
        scroller.scrollTop = top + rowHeight - scroller.clientHeight;
    });
    return () => cancelAnimationFrame(frame);
  }, [listRef, scrollTo, rows, rowHeight]);

  const first = virtual ? Math.min(Math.max(0, view.current.first - margin), rowCount) : 0;
  const last = virtual ? Math.min(view.current.last + margin, rowCount) : rowCount;
  return {
    first,
    last,
    style: virtual
      ? { paddingTop: first * rowHeight, paddingBottom: (rowCount - last) * rowHeight }
      : undefined,
    scrollToRow: setScrollTo,
  };
}
