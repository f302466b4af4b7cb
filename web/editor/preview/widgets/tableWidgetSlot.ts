// The widget the preview draws for a whole-line table. The tables feature
// provides it when the editor is assembled (features.ts); until then, and
// in a preview without tables, tables stay text.
import type { EditorState } from '@codemirror/state';
import type { WidgetType } from '@codemirror/view';
import type { SyntaxNode } from '@lezer/common';

/** Makes the widget of a table (its syntax node), or null to leave the table as text. */
export type TableWidgetMaker = (
  state: EditorState,
  node: SyntaxNode,
  filePath: string | null,
) => WidgetType | null;

/** The widget of a whole-line table, or null to leave the table as text. */
export let tableWidget: TableWidgetMaker | null = null;

/** Lets the tables feature provide the table widget. */
export function setTableWidget(next: TableWidgetMaker | null): void {
  tableWidget = next;
}
