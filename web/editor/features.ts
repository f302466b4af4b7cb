// The editor's extension points for the live preview, the block widgets,
// tables and the formatting commands. The editor core asks this module for
// them at fixed places of its extension order; each answers "nothing" until
// its feature module provides the real thing, so the core never changes
// when they land.
import type { Extension, StateEffect } from '@codemirror/state';
import type { EditorView, KeyBinding } from '@codemirror/view';

/** Options the core shares with the preview; read at each rebuild, so changes need no reconfigure. */
export interface SharedEditorOptions {
  filePath: string | null;
  readOnly: boolean;
}

/** What fills the preview slot in preview mode (decorations, pending fences, table selection filter). */
export function previewExtensions(_options: SharedEditorOptions): Extension {
  return [];
}

/** Effects that make the preview rebuild every decoration (refresh). */
export function previewRefreshEffects(): StateEffect<unknown>[] {
  return [];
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
export function previewKeyBindings(_options: SharedEditorOptions): KeyBinding[] {
  return [];
}

/** Paste and drop of images and HTML, link following and task toggling by mouse. */
export function contentEventExtensions(_options: SharedEditorOptions): Extension {
  return [];
}

/** Inserts an empty table of the given size at the caret. */
export function insertTable(_view: EditorView, _rows: number, _cols: number): void {}

/** The text of the selected cells of a table widget around `target` (tabs and line feeds), or null. */
export function selectedTableCellsText(_target: EventTarget | null): string | null {
  return null;
}
