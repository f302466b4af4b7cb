// Test-only helpers for editor tests under jsdom, which has no layout: the
// text-range geometry CodeMirror measures with is stubbed to empty boxes
// (core/layoutStub.ts, where the core's own tests find it), and editors are
// made with one set of plain options. Tests of the editor's folders make
// and drive whole editors through here too: the top level assembles them,
// and its door (index.ts) carries only what the App's first chunks may.
import { afterAll, beforeAll, vi } from 'vitest';
import type { EditorCoreOptions } from './editorCore';

export { stubLayoutForEditorTests } from './core';
export { createEditorCore, type EditorCore } from './editorCore';
export { runEditorAction } from './actions';
export { previewExtensions } from './features';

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

/** The editable parts of widgets: sources and table cells. */
const widgetParts = '[data-block-source], .md-table-widget td, .md-table-widget th';

/**
 * Lets widgets' sources and table cells take the focus under jsdom for the
 * tests of the calling file, as they do in the browser: jsdom lets no
 * editable element without a tab index take it, and one drawn on a later
 * frame (a block drawn again) has none.
 */
export function letWidgetPartsTakeFocus(): void {
  beforeAll(() => {
    const focus = HTMLElement.prototype.focus;
    vi.spyOn(HTMLElement.prototype, 'focus').mockImplementation(function (
      this: HTMLElement,
      options?: FocusOptions,
    ) {
      if (this.matches(widgetParts) && !this.hasAttribute('tabindex')) this.tabIndex = -1;
      focus.call(this, options);
    });
  });
  afterAll(() => vi.restoreAllMocks());
}
