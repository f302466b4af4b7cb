// Test-only helpers for editor tests under jsdom, which has no layout: the
// text-range geometry CodeMirror measures with is stubbed to empty boxes,
// and editors are made with one set of plain options.
import type { EditorCoreOptions } from './core/editorCore';

/** Gives jsdom's Range the geometry methods CodeMirror calls while measuring. */
export function stubLayoutForEditorTests(): void {
  const proto = Range.prototype as unknown as Record<string, unknown>;
  const emptyRect = () => ({
    x: 0,
    y: 0,
    top: 0,
    left: 0,
    bottom: 0,
    right: 0,
    width: 0,
    height: 0,
  });
  if (typeof proto.getClientRects !== 'function') {
    proto.getClientRects = () => ({
      length: 0,
      item: () => null,
      [Symbol.iterator]: [][Symbol.iterator],
    });
  }
  if (typeof proto.getBoundingClientRect !== 'function') proto.getBoundingClientRect = emptyRect;
}

/**
 * The options of an editor made by a test: preview mode, no file, tabs of
 * four, editable, and callbacks that do nothing; `overrides` win.
 */
export function editorOptionsForTests(
  overrides: Partial<EditorCoreOptions> = {},
): EditorCoreOptions {
  return {
    mode: 'preview',
    filePath: null,
    typewriter: false,
    lineNumbers: false,
    wordWrap: true,
    tabSize: 4,
    spellCheck: false,
    readOnly: false,
    callbacks: {
      onChange: () => undefined,
      onModeChange: () => undefined,
      onCursorLine: () => undefined,
      onViewportRange: () => undefined,
    },
    ...overrides,
  };
}
