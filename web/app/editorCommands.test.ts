// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { type EditorHandle, forgetPendingReport, holdPendingReport } from '../editor';
import { toastEventName } from '../base';
import {
  useDocumentStore,
  createDefaultTab,
  type DocumentTab,
  registerTabEditor,
} from '../workspace';
import { stubEditor } from '../workspace/testEditor';
import {
  handleToggleFocus,
  handleToggleTypewriter,
  runEditorAction,
  setDocumentEditable,
  steppedZoom,
  toggleEditorMode,
} from './editorCommands';
import { resetSettingsForTests } from '../base/settings';

let toasts: string[];
const onToast = (event: Event) => toasts.push((event as CustomEvent).detail.message);
let editor: EditorHandle;
let unregister: () => void;

function activate(options: Partial<DocumentTab>): DocumentTab {
  const tab = { ...createDefaultTab('source'), welcomeDismissed: true, ...options };
  useDocumentStore.setState({ tabs: [tab], activeId: tab.id, focusMode: false });
  editor = stubEditor({ getSelectedText: vi.fn(() => '  picked  ') });
  unregister = registerTabEditor(tab.id, editor);
  return tab;
}

beforeEach(() => {
  resetSettingsForTests({ locale: 'en' });
  toasts = [];
  window.addEventListener(toastEventName, onToast);
});
afterEach(() => {
  window.removeEventListener(toastEventName, onToast);
  unregister?.();
});

describe('runEditorAction', () => {
  it.each([
    ['bold on an editable document runs', true, 'bold', true, []],
    ['bold on a read-only document is refused', false, 'bold', false, ['preview']],
    ['copy on a read-only document runs', false, 'copy', true, []],
    ['select all on a read-only document runs', false, 'selectAll', true, []],
    ['copy as HTML on a read-only document runs', false, 'copyHtml', true, []],
  ])('%s', (_name, editable, action, runs, hints) => {
    activate({ documentEditable: editable });
    runEditorAction(action, vi.fn());
    expect(vi.mocked(editor.runAction).mock.calls.length > 0).toBe(runs);
    expect(toasts.map((t) => (/Preview/.test(t) ? 'preview' : t))).toEqual(hints);
  });

  it('writes held edits before the action runs', () => {
    activate({ documentEditable: true });
    const order: string[] = [];
    const held = () => {
      forgetPendingReport(held);
      order.push('held edit');
    };
    holdPendingReport(held);
    vi.mocked(editor.runAction).mockImplementation(() => order.push('action'));
    runEditorAction('copyHtml', vi.fn());
    expect(order).toEqual(['held edit', 'action']);
  });

  it('opens find with the trimmed selection, also on a read-only document', () => {
    activate({ documentEditable: false });
    const openFind = vi.fn();
    runEditorAction('findReplace', openFind);
    expect(openFind).toHaveBeenCalledWith(true, 'picked');
    expect(editor.runAction).not.toHaveBeenCalled();
  });
});

describe('toggleEditorMode', () => {
  it('switches an editable document and refuses a read-only one', () => {
    const tab = activate({ mode: 'source' });
    toggleEditorMode();
    expect(useDocumentStore.getState().getActive().mode).toBe('preview');
    useDocumentStore.getState().setDocumentOptions(tab.id, { documentEditable: false });
    toggleEditorMode();
    expect(useDocumentStore.getState().getActive().mode).toBe('preview');
    expect(toasts).toEqual(['Switched to preview mode']);
  });
});

describe('focus and typewriter modes', () => {
  it('hint only when switched on', () => {
    activate({});
    handleToggleFocus();
    handleToggleFocus();
    handleToggleTypewriter();
    expect(toasts).toEqual([
      'Focus mode on. Press F8 to exit',
      'Typewriter mode on. Press F9 to exit',
    ]);
  });
});

describe('setDocumentEditable', () => {
  it('gives the editor the current text when editing starts, and reads in preview', () => {
    activate({ documentEditable: false, mode: 'preview', content: 'text' });
    setDocumentEditable(true);
    expect(editor.resetContent).toHaveBeenCalledWith('text');
    useDocumentStore.getState().setMode(useDocumentStore.getState().activeId, 'source');
    setDocumentEditable(false);
    expect(useDocumentStore.getState().getActive()).toMatchObject({
      documentEditable: false,
      mode: 'preview',
    });
    setDocumentEditable(false);
    expect(toasts).toEqual(['Switched to edit mode', 'Switched to preview mode']);
  });
});

describe('steppedZoom', () => {
  it.each([
    [100, 1, 110],
    [150, 1, 150],
    [145, 1, 150],
    [80, -1, 80],
    [100, -1, 90],
  ] as const)('%i stepped %i gives %i', (zoom, direction, expected) => {
    expect(steppedZoom(zoom, direction)).toBe(expected);
  });
});
