// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { undoDepth } from '@codemirror/commands';
import { EditorView } from '@codemirror/view';
import { createRef } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { resetSettingsForTests } from '../base/settings';
import { registerOpenDialog } from '../base/ui';
import { editorContextMenuItems, shortcutLabel } from './contextMenu';
import { countText } from '../base';
import { Editor, stagedMountLength, type EditorHandle, type EditorProps } from './Editor';
import { letWidgetPartsTakeFocus, stubLayoutForEditorTests } from './testSupport';

stubLayoutForEditorTests();
letWidgetPartsTakeFocus();

beforeEach(() => resetSettingsForTests({ locale: 'en' }));
afterEach(cleanup);

function mount(overrides: Partial<EditorProps> = {}) {
  const handle = createRef<EditorHandle>();
  const onChange = vi.fn();
  const onModeChange = vi.fn();
  const props: EditorProps = {
    value: 'hello',
    mode: 'source',
    onChange,
    onModeChange,
    ...overrides,
  };
  const view = render(<Editor ref={handle} {...props} />);
  const host = () => document.querySelector<HTMLElement>('.editor-host')!;
  const text = () => host().querySelector('.cm-content')!.textContent;
  const rerender = (next: Partial<EditorProps>) =>
    view.rerender(<Editor ref={handle} {...props} {...next} />);
  return { handle, onChange, onModeChange, host, text, rerender, view };
}

/** Waits until a staged mount has put the view on the page and the handle in `ref`. */
async function waitForHandle(handle: { current: EditorHandle | null }): Promise<EditorHandle> {
  await vi.waitFor(() => expect(handle.current).not.toBeNull(), { timeout: 5000 });
  return handle.current!;
}

/** The view inside the editor's host. */
function viewIn(host: HTMLElement): EditorView {
  return EditorView.findFromDOM(host.querySelector('.cm-editor') as HTMLElement)!;
}

describe('Editor', () => {
  it('creates a CodeMirror view in a host with the mode classes', () => {
    const { host, text } = mount({ lineNumbers: true });
    expect(host().className).toBe('editor-host editor-host--source editor-host--line-numbers');
    expect(text()).toBe('hello');
  });

  it('takes input through its handle and reports the change with line feeds only', () => {
    const { handle, onChange } = mount({ value: 'a\r\nb' });
    act(() => handle.current!.resetContent('a\r\nb\r\nc'));
    expect(onChange).toHaveBeenLastCalledWith('a\nb\nc');
    act(() => handle.current!.runAction('undo'));
    expect(onChange).toHaveBeenLastCalledWith('a\nb');
  });

  it('replaces the document when the owner passes a new value, and not for its own reports', () => {
    const { onChange, rerender, text } = mount({ value: 'one' });
    rerender({ value: 'two\rlines' });
    expect(onChange).toHaveBeenLastCalledWith('two\nlines');
    expect(text()).toBe('twolines');
    onChange.mockClear();
    rerender({ value: 'two\nlines' });
    expect(onChange).not.toHaveBeenCalled();
  });

  it('does not report a value that equals the document in another line-break form', () => {
    const { onChange, rerender } = mount({ value: 'a\nb' });
    rerender({ value: 'a\r\nb' });
    expect(onChange).not.toHaveBeenCalled();
  });

  it('switches to preview when made read-only and refuses source mode then', () => {
    const { onModeChange, rerender, host } = mount();
    rerender({ readOnly: true });
    expect(onModeChange).toHaveBeenCalledWith('preview');
    expect(host().className).toContain('editor-host--readonly');
    onModeChange.mockClear();
    rerender({ readOnly: true, mode: 'preview' });
    rerender({ readOnly: true, mode: 'source' });
    expect(onModeChange).not.toHaveBeenCalled();
  });

  it('shows line numbers only in source mode', () => {
    const { host, rerender } = mount({ lineNumbers: true, mode: 'preview' });
    expect(host().querySelector('.cm-lineNumbers')).toBeNull();
    rerender({ lineNumbers: true, mode: 'source' });
    expect(host().querySelector('.cm-lineNumbers')).not.toBeNull();
  });

  it('applies an AI answer only while the selected text is unchanged', () => {
    const { handle, onChange } = mount({ value: 'alpha beta' });
    const selection = handle.current!.captureAiSelection('beta')!;
    expect(selection).toEqual({ text: 'beta', from: 6, to: 10, wholeDocument: false });
    let applied = false;
    act(() => {
      applied = handle.current!.applyAiResult(selection, 'gamma', false);
    });
    expect(applied).toBe(true);
    expect(onChange).toHaveBeenLastCalledWith('alpha gamma');
    expect(handle.current!.applyAiResult(selection, 'delta', false)).toBe(false);
  });

  it('refuses AI answers in a read-only document', () => {
    const { handle } = mount({ value: 'abc', readOnly: true, mode: 'preview' });
    const whole = handle.current!.captureAiSelection()!;
    expect(whole.wholeDocument).toBe(true);
    expect(handle.current!.applyAiResult(whole, 'x', true)).toBe(false);
  });

  it('answers an inactive editor’s initial view state unchanged, and the restored one once active', () => {
    const initial = { anchor: 2, head: 3, scrollAnchor: 0, scrollOffset: 5, scrollLeft: 0 };
    const { handle, rerender } = mount({ active: false, initialViewState: initial });
    expect(handle.current!.getViewState()).toEqual(initial);
    rerender({ active: true, initialViewState: initial });
    expect(handle.current!.getViewState()).toMatchObject({ anchor: 2, head: 3 });
  });

  // A document reloaded from disk is shown by a new editor, built with the
  // view state the old one answered: a person typing in a table cell stays
  // in that cell, caret and all, and Tab goes on to the next cell.
  it('puts a new editor for the same document back in the table cell that had the focus', async () => {
    const table = '| a | b |\n| --- | --- |\n| cd | e |\n';
    const before = `intro\n\n${table}`;
    const first = mount({ mode: 'preview', value: before });
    const cellOf = (text: string) =>
      [...first.host().querySelectorAll<HTMLElement>('.md-table-widget td')].find(
        (cell) => cell.textContent === text,
      )!;
    await vi.waitFor(() => expect(cellOf('cd')).toBeDefined());
    const cell = cellOf('cd');
    cell.focus();
    document.getSelection()!.collapse(cell.firstChild, 1);
    const state = first.handle.current!.getViewState()!;
    expect(state.tableCell).toEqual({ table: before.indexOf('|'), row: 1, col: 0, offset: 1 });
    first.view.unmount();

    const second = mount({
      mode: 'preview',
      value: `${before}\nadded on disk\n`,
      initialViewState: state,
    });
    await vi.waitFor(() => expect(document.activeElement?.textContent).toBe('cd'));
    const selection = document.getSelection()!;
    expect([selection.focusNode?.textContent, selection.focusOffset]).toEqual(['cd', 1]);
    fireEvent.keyDown(document.activeElement!, { key: 'Tab' });
    expect(document.activeElement?.textContent).toBe('e');
    expect(viewIn(second.host()).state.doc.toString()).toBe(`${before}\nadded on disk\n`);
  });

  it('keeps an unreported edit of a large document when reset to the last reported text', async () => {
    const big = 'y'.repeat(300_000);
    const { handle, onChange, host } = mount({ value: big });
    await waitForHandle(handle);
    const view = EditorView.findFromDOM(host().querySelector('.cm-editor') as HTMLElement)!;
    act(() => view.dispatch({ changes: { from: 0, insert: 'new ' } }));
    expect(onChange).not.toHaveBeenCalled();
    act(() => handle.current!.resetContent(big));
    expect(onChange).toHaveBeenLastCalledWith('new ' + big);
    expect(view.state.doc.length).toBe(big.length + 4);
    act(() => handle.current!.resetContent('other'));
    expect(view.state.doc.toString()).toBe('other');
  });

  it('gives the outline of its own text through its handle, and none of another text', () => {
    const value = '---\ntitle: x\n---\nIntro\n\n```\n# not\n```\n\nSetext\n===\n# Last #';
    const { handle } = mount({ value });
    expect(handle.current!.headings(value)).toEqual([
      { level: 1, text: 'Setext', line: 10, anchor: 'setext' },
      { level: 1, text: 'Last', line: 12, anchor: 'last' },
    ]);
    expect(handle.current!.headings('# Other')).toBeNull();
  });

  it('tells whether its text equals an earlier version of it, exactly', () => {
    const { handle, host, onChange } = mount({ value: 'hello world' });
    const version = handle.current!.textVersion('hello world')!;
    expect(handle.current!.sameTextAs(version, 'hello world')).toBe(true);
    const view = viewIn(host());
    const cases: [string, { from: number; to?: number; insert?: string }[], boolean][] = [
      [
        'typed and deleted',
        [
          { from: 5, insert: '!' },
          { from: 5, to: 6 },
        ],
        true,
      ],
      ['one character replaced', [{ from: 0, to: 1, insert: 'j' }], false],
      ['replaced back', [{ from: 0, to: 1, insert: 'h' }], true],
      ['two characters swapped', [{ from: 0, to: 2, insert: 'eh' }], false],
      ['swapped back', [{ from: 0, to: 2, insert: 'he' }], true],
      ['text added', [{ from: 11, insert: '.' }], false],
    ];
    for (const [name, changes, same] of cases) {
      for (const change of changes) act(() => view.dispatch({ changes: change }));
      const text = onChange.mock.lastCall![0] as string;
      expect(handle.current!.sameTextAs(version, text), name).toBe(same);
    }
    // Only its current text is answered for.
    expect(handle.current!.sameTextAs(version, 'hello world')).toBeUndefined();
  });

  it('does nothing through the handle once unmounted', () => {
    const { handle, view } = mount();
    const saved = handle.current!;
    view.unmount();
    expect(saved.getSelectedText()).toBe('');
    expect(saved.captureAiSelection()).toBeNull();
    expect(() => saved.scrollToLine(1)).not.toThrow();
  });

  it('opens its context menu with the AI item only when AI is enabled', () => {
    const first = mount();
    fireEvent.contextMenu(first.host(), { clientX: 5, clientY: 6 });
    expect(screen.getByText('Undo')).toBeTruthy();
    expect(screen.queryByText('Process with AI…')).toBeNull();
    cleanup();
    const onAiRequest = vi.fn();
    const second = mount({ aiEnabled: true, onAiRequest, value: 'text' });
    fireEvent.contextMenu(second.host(), { clientX: 5, clientY: 6 });
    fireEvent.click(screen.getByText('Process with AI…'));
    expect(onAiRequest).toHaveBeenCalledWith({ text: 'text', from: 0, to: 4, wholeDocument: true });
    expect(document.querySelector('.context-menu')).toBeNull();
  });
});

describe('editor context menu items', () => {
  const items = (
    readOnly: boolean,
    aiEnabled: boolean,
    isMac = false,
    capturedText: string | null = null,
  ) => {
    const calls: string[] = [];
    const list = editorContextMenuItems({
      locale: 'en',
      readOnly,
      aiEnabled,
      isMac,
      capturedText,
      run: (action) => calls.push(action),
      copyText: (text) => calls.push(`copy:${text}`),
      requestAi: (text) => calls.push(`ai:${text}`),
    });
    return { list, calls };
  };

  it('disables the editing items while read-only', () => {
    const { list } = items(true, false);
    const disabled = list.filter((i) => i.disabled).map((i) => i.label);
    expect(disabled).toEqual(['Undo', 'Redo', 'Cut', 'Paste']);
    expect(list.filter((i) => i.separator)).toHaveLength(2);
  });

  it('labels shortcuts per platform', () => {
    const redo = (mac: boolean) => items(false, false, mac).list[1].shortcut;
    expect(redo(false)).toBe('Ctrl+Y / Ctrl+Shift+Z');
    expect(redo(true)).toBe('⌘+Shift+Z');
    expect(shortcutLabel('Mod+Z', false)).toBe('Ctrl+Z');
  });

  it('copies the captured text itself, else runs the copy action', () => {
    const captured = items(false, false, false, 'cell\ttext');
    captured.list.find((i) => i.label === 'Copy')!.onClick!();
    const plain = items(false, false);
    plain.list.find((i) => i.label === 'Copy')!.onClick!();
    expect(captured.calls).toEqual(['copy:cell\ttext']);
    expect(plain.calls).toEqual(['copy']);
  });

  it('adds a separator and the AI item when AI is enabled', () => {
    const { list, calls } = items(false, true, false, 'picked');
    expect(list.slice(-2).map((i) => i.separator ?? false)).toEqual([true, false]);
    list[list.length - 1].onClick!();
    expect(calls).toEqual(['ai:picked']);
  });

  describe('a large document', () => {
    const big = `# Title\n\n${'a paragraph of words\n\n'.repeat(14_000)}`;
    it('is built over several frames and reaches its ref only once the view exists', async () => {
      expect(big.length).toBeGreaterThan(stagedMountLength);
      const { handle, host, onChange } = mount({ value: big });
      expect(handle.current).toBeNull();
      expect(host().querySelector('.cm-editor')).toBeNull();
      const editor = await waitForHandle(handle);
      const view = viewIn(host());
      expect(view.state.doc.toString()).toBe(big);
      expect(editor.textCounts(big)).toEqual(countText(big));
      // Opening is not an edit: nothing to undo, nothing reported.
      expect(undoDepth(view.state)).toBe(0);
      expect(onChange).not.toHaveBeenCalled();
    });

    it('mounts with the text and properties that hold when the view is built', async () => {
      const { handle, host, rerender, onChange } = mount({ value: big, mode: 'source' });
      const changed = `${big}\nmore`;
      rerender({ value: changed, mode: 'preview', readOnly: true, tabSize: 4 });
      await waitForHandle(handle);
      const view = viewIn(host());
      expect(view.state.doc.toString()).toBe(changed);
      expect(view.state.readOnly).toBe(true);
      expect(view.state.tabSize).toBe(4);
      expect(host().querySelector('.cm-editor')!.closest('.editor-host--preview')).not.toBeNull();
      expect(undoDepth(view.state)).toBe(0);
      expect(onChange).not.toHaveBeenCalled();
    });

    it('builds nothing once unmounted while its stages were pending', async () => {
      const handle = createRef<EditorHandle>();
      const view = render(
        <Editor ref={handle} value={big} mode="source" onChange={vi.fn()} onModeChange={vi.fn()} />,
      );
      view.unmount();
      await new Promise((resolve) => setTimeout(resolve, 200));
      expect(handle.current).toBeNull();
      expect(document.querySelector('.cm-editor')).toBeNull();
    });
  });
});

describe('the focus when a document is shown', () => {
  it.each([
    ['takes it with no dialog open', false, true],
    // A large document built after find was opened would take the keys typed into its field.
    ['leaves it in the field of a dialog opened meanwhile', true, false],
  ])('%s', async (_name, dialogOpen, editorFocused) => {
    const field = document.body.appendChild(document.createElement('input'));
    field.focus();
    const closeDialog = dialogOpen ? registerOpenDialog('find') : () => undefined;
    try {
      const { handle, host } = mount({ value: 'x'.repeat(stagedMountLength + 1), active: true });
      await waitForHandle(handle);
      expect(viewIn(host()).hasFocus).toBe(editorFocused);
      expect(document.activeElement === field).toBe(!editorFocused);
    } finally {
      closeDialog();
      field.remove();
    }
  });
});
