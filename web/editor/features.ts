// The editor's extension points for the live preview, the block widgets,
// tables and the formatting commands. The editor core asks this module for
// them at fixed places of its extension order; each answers "nothing" until
// its feature module provides the real thing, so the core never changes
// when they land.
import type { EditorState, Extension, StateEffect } from '@codemirror/state';
import type { EditorView, KeyBinding, WidgetType } from '@codemirror/view';
import type { SyntaxNode } from '@lezer/common';
import { blockEndTyping } from './preview/blockEndTyping';
import { applyPreviewStyles } from './preview/previewStyles';
import { previewContentEvents } from './preview/contentEvents';
import { pendingFenceExtensions } from './preview/pendingFences';
import { previewDecorationsExtension, refreshPreviewEffect } from './preview/previewField';
import { previewKeys } from './preview/previewKeys';

/** Options the core shares with the preview; read at each rebuild, so changes need no reconfigure. */
export interface SharedEditorOptions {
  filePath: string | null;
  readOnly: boolean;
}

/** What fills the preview slot in preview mode (decorations, pending fences, table selection filter). */
export function previewExtensions(options: SharedEditorOptions): Extension {
  applyPreviewStyles();
  return [
    pendingFenceExtensions(options).extension,
    previewDecorationsExtension(options),
    blockEndTyping(),
  ];
}

/** Effects that make the preview rebuild every decoration (refresh). */
export function previewRefreshEffects(): StateEffect<unknown>[] {
  return [refreshPreviewEffect.of(null)];
}

/**
 * The widget of a whole-line table (its syntax node), or null to leave the
 * table as text. Null until the tables feature provides it.
 */
export let tableWidget:
  ((state: EditorState, node: SyntaxNode, filePath: string | null) => WidgetType | null) | null =
  null;

/** Lets the tables feature provide the table widget. */
export function setTableWidget(next: typeof tableWidget): void {
  tableWidget = next;
}

/** Bracket closing and symmetric pairing of typed characters. */
export function typingExtensions(): Extension {
  return [];
}

/** The fixed formatting keymap (bold, headings, lists, …). */
export function formattingKeyBindings(): KeyBinding[] {
  return [];
}

/** Preview-mode keys: fence completion, heading push-down, block edges, entering widgets and tables. */
export function previewKeyBindings(options: SharedEditorOptions): KeyBinding[] {
  return previewKeys(options);
}

/** Paste and drop of images and HTML, link following and task toggling by mouse. */
export function contentEventExtensions(options: SharedEditorOptions): Extension {
  return previewContentEvents(options);
}

/** Inserts an empty table of the given size at the caret. */
export function insertTable(_view: EditorView, _rows: number, _cols: number): void {}

/** The text of the selected cells of a table widget around `target` (tabs and line feeds), or null. */
export function selectedTableCellsText(_target: EventTarget | null): string | null {
  return null;
}
