// The widget the preview draws for a whole-line table. The tables feature
// provides it when the editor is assembled (features.ts); until then, and
// in a preview without tables, tables stay text.
import type { EditorState } from '@codemirror/state';
import type { WidgetType } from '@codemirror/view';
import type { SyntaxNode } from '@lezer/common';

/**
 * Makes the widget of a table (its syntax node), or null to leave the table
 * as text. `generation` is the preview's drawing generation: a widget of a
 * newer one compares unequal, so the toolbar's texts are written again in
 * the language chosen since.
 */
export type TableWidgetMaker = (
  state: EditorState,
  node: SyntaxNode,
  filePath: string | null,
  generation: number,
) => WidgetType | null;

/** The widget of a whole-line table, or null to leave the table as text. */
export let tableWidget: TableWidgetMaker | null = null;

/** Lets the tables feature provide the table widget. */
export function setTableWidget(next: TableWidgetMaker | null): void {
  tableWidget = next;
}
