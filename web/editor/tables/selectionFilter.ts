// In preview mode the caret never rests inside a drawn table's Markdown: a
// selection end that a selection-only transaction puts strictly inside a
// whole-line table moves to the table's start (before its middle) or past
// the line feed after it. The table is found from the syntax tree at each
// selection end, so a caret move costs the same in any document size.
import { EditorSelection, EditorState, type Extension, type Transaction } from '@codemirror/state';
import { isWholeLineTable, tableAt } from './tableAtCaret';
import { tableCellFocused } from './tableKeys';

function outside(tr: Transaction, pos: number): number {
  const state = tr.startState;
  const range = tableAt(state, pos);
  if (!range || pos <= range.from || pos >= range.to || !isWholeLineTable(state, range)) return pos;
  const previous = tr.startState.selection.main;
  if (previous.from < range.to && previous.to > range.from) return pos;
  if (pos < (range.from + range.to) / 2) return range.from;
  return state.doc.sliceString(range.to, range.to + 1) === '\n' ? range.to + 1 : range.to;
}

export function tableSelectionFilter(): Extension {
  return EditorState.transactionFilter.of((tr) => {
    if (!tr.selection || tr.docChanged || tableCellFocused()) return tr;
    let moved = false;
    const ranges = tr.selection.ranges.map((range) => {
      const anchor = outside(tr, range.anchor);
      const head = outside(tr, range.head);
      if (anchor === range.anchor && head === range.head) return range;
      moved = true;
      return EditorSelection.range(anchor, head);
    });
    if (!moved) return tr;
    return [
      tr,
      { selection: EditorSelection.create(ranges, tr.selection.mainIndex), sequential: true },
    ];
  });
}
