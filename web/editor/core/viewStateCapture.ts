// Reading and restoring an editor's view state (selection and scroll
// position) in the terms tabs and session files keep: the line block at the
// top of the scroller plus the pixels scrolled past it, so a restore lands
// on the same text even when line heights were estimated differently.
import { EditorSelection } from '@codemirror/state';
import { EditorView } from '@codemirror/view';

/**
 * A table cell being typed in: the table's start, the cell's row (the
 * header is 0) and column, and the caret's offset in the cell's text.
 */
export interface TableCellPlace {
  table: number;
  row: number;
  col: number;
  offset: number;
}

/** Selection and scroll position of one document's editor (offsets in LF text). */
export interface DocumentViewState {
  anchor: number;
  head: number;
  /** Offset of the first character of the line block at the top of the viewport. */
  scrollAnchor: number;
  /** Pixels the viewport is scrolled past the top of that block (not negative). */
  scrollOffset: number;
  scrollLeft: number;
  /** The table cell that had the keyboard, if one had (the selection is then the table's start). */
  tableCell?: TableCellPlace;
}

/** The view's current state: selection, top line block, offset into it, horizontal scroll. */
export function captureViewState(view: EditorView): DocumentViewState {
  const scroller = view.scrollDOM;
  const top = scroller.scrollTop - view.documentPadding.top;
  const block = view.lineBlockAtHeight(Math.max(0, top));
  const main = view.state.selection.main;
  return {
    anchor: main.anchor,
    head: main.head,
    scrollAnchor: block.from,
    scrollOffset: Math.max(0, top - block.top),
    scrollLeft: Math.max(0, scroller.scrollLeft),
  };
}

/**
 * Puts a remembered view state back: positions clamped to the document, the
 * selection set and the anchor line scrolled to the top, then, once the view
 * has measured, the exact scroll position.
 */
export function restoreViewState(view: EditorView, state: DocumentViewState): void {
  const length = view.state.doc.length;
  const clamp = (n: number) => Math.min(length, Math.max(0, n));
  const scrollAnchor = clamp(state.scrollAnchor);
  view.dispatch({
    selection: EditorSelection.single(clamp(state.anchor), clamp(state.head)),
    effects: EditorView.scrollIntoView(scrollAnchor, { y: 'start' }),
  });
  view.requestMeasure({
    read: (v) => v.lineBlockAt(scrollAnchor).top + v.documentPadding.top,
    write: (blockTop, v) => {
      v.scrollDOM.scrollTop = blockTop + state.scrollOffset;
      v.scrollDOM.scrollLeft = state.scrollLeft;
    },
  });
}
