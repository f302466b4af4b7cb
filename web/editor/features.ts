// The editor's extension points for the live preview, the block widgets,
// tables and the formatting commands. The editor core asks this module for
// them at fixed places of its extension order; each answers "nothing" until
// its feature module provides the real thing, so the core never changes
// when they land.
import type { EditorState, Extension, StateEffect } from '@codemirror/state';
import type { EditorView, KeyBinding, WidgetType } from '@codemirror/view';
import type { SyntaxNode } from '@lezer/common';
import {
  formattingContentEvents,
  formattingKeymap,
  formattingTyping,
  insertNewlineLeavingList,
} from './formatting';
import { runEditorAction } from './actions';
import { blockEndTyping } from './preview/blockEndTyping';
import './preview/previewStyles';
import { previewContentEvents } from './preview/contentEvents';
import { pendingFenceExtensions } from './preview/pendingFences';
import { previewDecorationsExtension, refreshPreviewEffect } from './preview/previewField';
import { previewKeys, textDeletionKeys } from './preview/previewKeys';
import { setTableCellFocus } from './preview/blockMachinery';
import {
  focusTableWidgetCell,
  focusedTableWidget,
  insertTable as insertEmptyTable,
  selectedTableCellsText as tableCellsText,
  tableKeyBindings,
  tableSelectionFilter,
  tableWidgetFor,
} from './tables';

/** Options the core shares with the preview; read at each rebuild, so changes need no reconfigure. */
export interface SharedEditorOptions {
  filePath: string | null;
  readOnly: boolean;
  /** The tab's id: owner of the images pasted into its document. */
  documentId?: string;
}

/** Writes back the widget sources whose write-back still waits (see blockMachinery). */
export { flushSourceWriteBacks } from './preview/blockMachinery';

/** What fills the preview slot in preview mode (decorations, pending fences, table selection filter). */
export function previewExtensions(options: SharedEditorOptions): Extension {
  return [
    pendingFenceExtensions(options).extension,
    previewDecorationsExtension(options),
    blockEndTyping(),
    tableSelectionFilter(),
  ];
}

/** Effects that make the preview rebuild every decoration (refresh). */
export function previewRefreshEffects(): StateEffect<unknown>[] {
  return [refreshPreviewEffect.of(null)];
}

/** The widget of a whole-line table (its syntax node), or null to leave the table as text. */
export let tableWidget:
  ((state: EditorState, node: SyntaxNode, filePath: string | null) => WidgetType | null) | null =
  tableWidgetFor;

/**
 * The block widget whose element holds the keyboard focus (a table cell
 * being typed in), or null: the preview keeps it drawn while its pass
 * misses the block for a moment.
 */
export function focusedBlockWidget(): WidgetType | null {
  return tableWidget ? focusedTableWidget() : null;
}

// Entering a table widget from the text focuses one of its cells.
setTableCellFocus(focusTableWidgetCell);

/** Lets the tables feature provide the table widget. */
export function setTableWidget(next: typeof tableWidget): void {
  tableWidget = next;
}

/** Bracket closing and symmetric pairing of typed characters. */
export function typingExtensions(): Extension {
  return formattingTyping();
}

/** The fixed formatting keymap (bold, headings, lists, …). */
export function formattingKeyBindings(): KeyBinding[] {
  return formattingKeymap(runEditorAction);
}

/** List keys, before the Markdown library's: Enter leaving a list leaves a blank line after it. */
export function listKeyBindings(): KeyBinding[] {
  return [{ key: 'Enter', run: insertNewlineLeavingList }];
}

/**
 * Preview-mode keys: fence completion, heading push-down, block edges,
 * entering widgets and tables, deleting text next to a widget.
 */
export function previewKeyBindings(options: SharedEditorOptions): KeyBinding[] {
  return [...previewKeys(options), ...tableKeyBindings(), ...textDeletionKeys()];
}

/** Paste and drop of images and HTML, link following and task toggling by mouse. */
export function contentEventExtensions(options: SharedEditorOptions): Extension {
  return [formattingContentEvents(options), previewContentEvents(options)];
}

/** Inserts an empty table of the given size at the caret. */
export function insertTable(view: EditorView, rows: number, cols: number): void {
  insertEmptyTable(view, rows, cols);
}

/** The text of the selected cells of a table widget around `target` (tabs and line feeds), or null. */
export function selectedTableCellsText(target: EventTarget | null): string | null {
  return tableCellsText(target);
}
