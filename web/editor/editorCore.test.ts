// @vitest-environment jsdom
import { history, undo } from '@codemirror/commands';
import { EditorSelection, EditorState } from '@codemirror/state';
import { Decoration, type DecorationSet } from '@codemirror/view';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { setLocale } from '../base/messages';
import { registerOpenDialog } from '../base/ui';
import { editorOptionsForTests, stubLayoutForEditorTests } from './testSupport';
import {
  aiResultSpec,
  captureAiSelectionIn,
  nearestOccurrence,
  jumpHighlightField,
  jumpHighlightMs,
  readOnlyFilter,
  neverReveal,
  visibleDecorations,
  currentSearchMatch,
} from './core';
import { createEditorCore, type EditorCore, type EditorCoreOptions } from './editorCore';

stubLayoutForEditorTests();

function readOnlyState(doc: string, readOnly: boolean): EditorState {
  return EditorState.create({
    doc,
    extensions: [EditorState.readOnly.of(readOnly), readOnlyFilter],
  });
}

describe('read-only filter', () => {
  it.each([
    ['typing', 'input.type', false],
    ['pasting', 'input.paste', false],
    ['dropping', 'input.drop', false],
    ['an unlabelled change', undefined, false],
    ['a task toggle', 'input.toggleTask', true],
  ])('lets %s through a read-only document: %s', (_name, userEvent, passes) => {
    const state = readOnlyState('- [ ] a', true);
    const next = state.update({ changes: { from: 3, to: 4, insert: 'x' }, userEvent }).state;
    expect(next.doc.toString()).toBe(passes ? '- [x] a' : '- [ ] a');
  });

  it('lets every change through an editable document and selections through a read-only one', () => {
    expect(
      readOnlyState('a', false)
        .update({ changes: { from: 1, insert: 'b' } })
        .state.doc.toString(),
    ).toBe('ab');
    const moved = readOnlyState('abc', true).update({ selection: { anchor: 2 } }).state;
    expect(moved.selection.main.head).toBe(2);
  });
});

describe('AI selection', () => {
  const state = (doc: string, anchor: number, head = anchor) =>
    EditorState.create({ doc, selection: EditorSelection.single(anchor, head) });

  it('takes a non-empty editor selection as it is', () => {
    expect(captureAiSelectionIn(state('hello world', 6, 11), 'ignored', () => 'x')).toEqual({
      text: 'world',
      from: 6,
      to: 11,
      wholeDocument: false,
    });
  });

  it('takes the whole document when nothing is selected anywhere', () => {
    expect(captureAiSelectionIn(state('abc', 1), undefined, () => '')).toEqual({
      text: 'abc',
      from: 0,
      to: 3,
      wholeDocument: true,
    });
  });

  it('finds the page selection’s occurrence nearest to the caret, the earlier one on a tie', () => {
    const doc = 'x ab ab x ab';
    expect(captureAiSelectionIn(state(doc, 6), undefined, () => 'ab')?.from).toBe(5);
    expect(nearestOccurrence('ab__ab', 'ab', 3)).toEqual({ from: 4, to: 6 });
    expect(nearestOccurrence('ab__ab', 'ab', 2)).toEqual({ from: 0, to: 2 });
    expect(nearestOccurrence('aaa', 'aa', 2)).toEqual({ from: 0, to: 2 });
    expect(captureAiSelectionIn(state(doc, 0), 'missing', () => '')).toBeNull();
  });

  it('uses a given text instead of the page selection', () => {
    const read = vi.fn(() => 'page');
    expect(captureAiSelectionIn(state('a given b', 0), 'given', read)?.from).toBe(2);
    expect(read).not.toHaveBeenCalled();
  });

  const apply = (
    doc: string,
    sel: { text: string; from: number; to: number },
    text: string,
    append: boolean,
  ) => {
    const s = EditorState.create({ doc });
    const change = aiResultSpec(s, { ...sel, wholeDocument: false }, text, append);
    return change ? s.update(change).state : null;
  };

  it.each([
    [
      'append at position 0 puts "\\n" before the text',
      'abc',
      { text: '', from: 0, to: 0 },
      'X',
      true,
      'X',
    ],
    [
      'append after a line without "\\n" leaves a blank line',
      'abc',
      { text: 'abc', from: 0, to: 3 },
      'X',
      true,
      'abc\n\nX',
    ],
    [
      'append after a line break puts one "\\n"',
      'abc\n',
      { text: 'abc\n', from: 0, to: 4 },
      'X',
      true,
      'abc\n\nX',
    ],
    ['replace swaps the range', 'a bc d', { text: 'bc', from: 2, to: 4 }, 'XY', false, 'a XY d'],
  ] as const)('%s', (_name, doc, sel, text, append, expected) => {
    const result = apply(doc, sel, text, append);
    const expectedDoc = append && sel.to === 0 ? '\nX' + doc : expected;
    expect(result?.doc.toString()).toBe(expectedDoc);
    expect(result?.selection.main.head).toBe(
      append ? sel.to + (result!.doc.length - doc.length) : sel.from + text.length,
    );
  });

  it('refuses when the text under the selection changed or the document is read-only', () => {
    expect(apply('a bX d', { text: 'bc', from: 2, to: 4 }, 'Z', false)).toBeNull();
    expect(apply('ab', { text: 'ab', from: 0, to: 5 }, 'Z', false)).toBeNull();
    const readOnly = EditorState.create({ doc: 'ab', extensions: EditorState.readOnly.of(true) });
    expect(
      aiResultSpec(readOnly, { text: 'ab', from: 0, to: 2, wholeDocument: true }, 'Z', false),
    ).toBeNull();
  });

  it('is one undo step of its own, also right after typing next to the range', () => {
    let state = EditorState.create({ doc: 'ab', extensions: history() });
    state = state.update({ changes: { from: 2, insert: 'c' }, userEvent: 'input.type' }).state;
    const change = aiResultSpec(
      state,
      { text: 'abc', from: 0, to: 3, wholeDocument: true },
      'Z',
      false,
    );
    state = state.update(change!).state;
    expect(state.doc.toString()).toBe('Z');
    let undone = state;
    undo({ state, dispatch: (tr) => (undone = tr.state) });
    expect(undone.doc.toString()).toBe('abc');
  });
});

describe('reveal rule', () => {
  const hide = Decoration.replace({});
  const heading = Decoration.replace({ revealFrom: 0, revealTo: 7 });
  const widget = Decoration.replace({ ...neverReveal });
  // "# Title" hidden mark at 0..2 revealed over the heading 0..7; a widget on line 2; a mark on line 3.
  const doc = '# Title\nWIDGET\nx **b** y';
  const all: DecorationSet = Decoration.set([
    heading.range(0, 2),
    widget.range(8, 14),
    hide.range(17, 19),
    hide.range(20, 22),
  ]);
  const shown = (caret: number, suspended = false) => {
    const state = EditorState.create({ doc, selection: { anchor: caret } });
    const ranges: [number, number][] = [];
    visibleDecorations(all, state, suspended).between(0, doc.length, (from, to) => {
      ranges.push([from, to]);
    });
    return ranges;
  };

  it('withdraws decorations whose reveal range holds the caret, bounds inclusive', () => {
    expect(shown(7)).toEqual([
      [8, 14],
      [17, 19],
      [20, 22],
    ]);
    expect(shown(19)).toEqual([
      [0, 2],
      [8, 14],
      [20, 22],
    ]);
  });

  it('never withdraws a widget with an empty reveal range', () => {
    expect(shown(8)).toContainEqual([8, 14]);
    expect(shown(14)).toContainEqual([8, 14]);
  });

  it('withdraws nothing while suspended', () => {
    expect(shown(0, true)).toHaveLength(4);
  });
});

describe('editor core', () => {
  let host: HTMLElement;
  let core: EditorCore;
  let changes: string[];
  let modes: string[];

  function make(text: string, overrides: Partial<EditorCoreOptions> = {}) {
    changes = [];
    modes = [];
    core = createEditorCore(
      host,
      text,
      editorOptionsForTests({
        mode: 'source',
        tabSize: 2,
        callbacks: {
          onChange: (t) => changes.push(t),
          onModeChange: (m) => modes.push(m),
          onCursorLine: () => undefined,
          onViewportRange: () => undefined,
        },
        ...overrides,
      }),
    );
    return core;
  }

  beforeEach(() => {
    host = document.createElement('div');
    document.body.append(host);
  });
  afterEach(() => {
    core.destroy();
    host.remove();
    vi.useRealTimers();
  });

  it('holds CR and CRLF text with line feeds only', () => {
    make('a\r\nb\rc');
    expect(core.view.state.doc.toString()).toBe('a\nb\nc');
    expect(core.view.state.doc.lines).toBe(3);
  });

  it('replaces the document as an undoable, reported edit with the selection clamped', () => {
    make('hello world');
    core.view.dispatch({ selection: { anchor: 11 } });
    core.replaceDocument('hello\r\nthere');
    expect(changes).toEqual(['hello\nthere']);
    expect(core.view.state.selection.main.head).toBe(11);
    core.replaceDocument('hi');
    expect(core.view.state.selection.main.head).toBe(2);
    core.runAction('undo');
    expect(core.view.state.doc.toString()).toBe('hello\nthere');
  });

  it('replaces a read-only document and keeps it read-only', () => {
    make('abc', { readOnly: true, mode: 'preview' });
    core.replaceDocument('xyz');
    expect(core.view.state.doc.toString()).toBe('xyz');
    expect(core.view.state.readOnly).toBe(true);
    core.view.dispatch({ changes: { from: 0, insert: 'typed' }, userEvent: 'input.type' });
    expect(core.view.state.doc.toString()).toBe('xyz');
  });

  it.each([
    ['editable', false, 'true'],
    ['read-only', true, 'false'],
  ])('gives the %s text a name and a tab stop', (_name, readOnly, editable) => {
    setLocale('en');
    make('abc', { readOnly, mode: 'preview' });
    const content = core.view.contentDOM;
    expect(content.getAttribute('contenteditable')).toBe(editable);
    expect(content.getAttribute('aria-label')).toBe('Document text');
    expect(content.tabIndex).toBe(0);
    // The name follows the interface's language at the next update.
    setLocale('zh');
    core.view.dispatch({});
    expect(content.getAttribute('aria-label')).toBe('文档正文');
  });

  it('toggles the mode and reports it, except to source while read-only', () => {
    make('x');
    core.toggleMode();
    expect(modes).toEqual(['preview']);
    core.setMode('preview');
    core.setMode('source');
    expect(modes).toEqual(['preview', 'source']);
    core.setReadOnly(true);
    expect(modes).toEqual(['preview', 'source', 'preview']);
    core.setMode('source');
    core.toggleMode();
    expect(core.mode).toBe('preview');
    expect(modes).toHaveLength(3);
  });

  it('leaves the mode key to the window, whose shortcut a person may change', () => {
    make('x');
    for (const init of [
      { key: '/', code: 'Slash', ctrlKey: true },
      { key: '/', code: 'Slash', metaKey: true },
    ]) {
      core.view.contentDOM.dispatchEvent(
        new KeyboardEvent('keydown', { ...init, bubbles: true, cancelable: true }),
      );
    }
    expect(modes).toEqual([]);
    expect(core.mode).toBe('source');
    expect(core.view.state.doc.toString()).toBe('x');
  });

  it('clamps jumps to the document and alternates the highlight variant', () => {
    vi.useFakeTimers();
    make('a\nb\nc');
    core.scrollToLine(0);
    expect(core.view.state.field(jumpHighlightField)).toEqual({ lineStart: 0, variant: 'b' });
    core.scrollToLine(99);
    expect(core.view.state.field(jumpHighlightField)).toEqual({ lineStart: 4, variant: 'a' });
    expect(core.view.state.selection.main.head).toBe(4);
    vi.advanceTimersByTime(1850);
    expect(core.view.state.field(jumpHighlightField)).toBeNull();
  });

  it("takes the focus when a jump's highlight ends, unless a dialog opened meanwhile holds it", () => {
    vi.useFakeTimers();
    make('a\nb\nc');
    const field = document.body.appendChild(document.createElement('input'));
    core.scrollToLine(2);
    const closeDialog = registerOpenDialog('quickOpen');
    field.focus();
    vi.advanceTimersByTime(jumpHighlightMs);
    // Keys typed into the dialog must not reach the document behind it.
    expect(document.activeElement).toBe(field);
    expect(core.view.state.field(jumpHighlightField)).toBeNull();
    closeDialog();
    core.scrollToLine(3);
    vi.advanceTimersByTime(jumpHighlightMs);
    expect(core.view.hasFocus).toBe(true);
    field.remove();
  });

  it('shows a clamped search match, clears it with null or an edit', () => {
    make('one two three');
    core.previewSearchMatch({ from: 4, to: 99 });
    expect(currentSearchMatch(core.view.state)).toEqual({ from: 4, to: 13 });
    expect(core.view.state.selection.main).toMatchObject({ anchor: 4, head: 13 });
    expect(core.view.dom.querySelector('.cm-document-search-line')).not.toBeNull();
    core.previewSearchMatch(null);
    expect(currentSearchMatch(core.view.state)).toBeNull();
    expect(core.view.state.selection.main).toMatchObject({ anchor: 4, head: 13 });
    core.previewSearchMatch({ from: 0, to: 3 });
    core.view.dispatch({ changes: { from: 0, insert: 'x' } });
    expect(currentSearchMatch(core.view.state)).toBeNull();
  });

  it('reconfigures settings without rebuilding the view', () => {
    make('x');
    const view = core.view;
    core.setLineNumbers(true);
    core.setWordWrap(false);
    core.setTabSize(4);
    core.setSpellCheck(true);
    expect(core.view).toBe(view);
    expect(view.dom.querySelector('.cm-lineNumbers')).not.toBeNull();
    expect(view.state.tabSize).toBe(4);
    expect(view.contentDOM.getAttribute('spellcheck')).toBe('true');
  });
});
