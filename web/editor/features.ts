// The editor's extension points for the live preview, the block widgets,
// tables and the formatting commands, assembled from their folders. The
// editor asks this module for them at fixed places of its extension order;
// nothing here holds state or logic of its own.
import type { Extension, StateEffect } from '@codemirror/state';
import type { EditorView, KeyBinding } from '@codemirror/view';
import type { SharedEditorOptions } from './core';
import {
  formattingContentEvents,
  formattingKeymap,
  formattingTyping,
  insertNewlineLeavingList,
} from './formatting';
import { runEditorAction } from './actions';
import {
  blockEndTyping,
  blockEntryKeys,
  pendingFenceExtensions,
  previewContentEvents,
  previewDecorationsExtension,
  previewKeys,
  refreshPreviewEffect,
  setTableWidget,
  textDeletionKeys,
} from './preview';
import {
  insertTable as insertEmptyTable,
  tableKeyBindings,
  tableSelectionFilter,
  tableWidgetFor,
} from './tables';

// The preview draws tables with the tables feature's widget.
setTableWidget(tableWidgetFor);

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
 * entering widgets and tables (also by Backspace and Delete next to them),
 * deleting text next to a widget.
 */
export function previewKeyBindings(options: SharedEditorOptions): KeyBinding[] {
  return [
    ...previewKeys(options),
    ...tableKeyBindings(),
    ...blockEntryKeys(),
    ...textDeletionKeys(),
  ];
}

/** Paste and drop of images and HTML, link following and task toggling by mouse. */
export function contentEventExtensions(options: SharedEditorOptions): Extension {
  return [formattingContentEvents(options), previewContentEvents(options)];
}

/** Inserts an empty table of the given size at the caret. */
export function insertTable(view: EditorView, rows: number, cols: number): void {
  insertEmptyTable(view, rows, cols);
}
