// @vitest-environment jsdom
// The editor panels as the App wires them to the store and the saves: keys
// typed while a save of their tab runs in the back end.
import { act, cleanup, render } from '@testing-library/react';
import { EditorView } from '@codemirror/view';
import { redo, undo } from '@codemirror/commands';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { resetSettingsForTests } from '../base/settings';
import { stubLayoutForEditorTests } from '../editor/testSupport';
import { installFakeBackend, type FakeBackend } from '../platform/testing';
import { registerTabEditor, useDocumentStore } from '../workspace';
import { loadFile, saveTab, setDocumentAppHost } from '../workspace/documentIo';
import { resetDocumentPage } from '../workspace/documentIo/testPage';
import { preloadEditor } from './EditorPanels';
import { StorePanels } from './testPanels';

// The preload's idle warm-up would go on loading KaTeX and the highlighter
// after this file's page is gone; it is not what is tested here.
vi.mock('../editor/editorWarmUp', () => ({ warmUpEditor: () => undefined }));

stubLayoutForEditorTests();
beforeAll(() => preloadEditor(), 60_000);

const store = () => useDocumentStore.getState();
/** The panels over the store's tabs, edits reported as the App reports them. */
function Panels() {
  return (
    <StorePanels
      registerEditor={registerTabEditor}
      onChange={(tabId, text) => store().updateContent(tabId, text)}
    />
  );
}

let disk: FakeBackend;

beforeEach(async () => {
  await resetDocumentPage({ locale: 'en' });
  // As the App does: a save first takes the edits the editor still holds.
  const { flushPendingEditorChanges } = await import('../editor');
  setDocumentAppHost({ flushEditorChanges: flushPendingEditorChanges });
  resetSettingsForTests({ locale: 'en', preferences: { defaultEditorMode: 'source' } });
  disk = installFakeBackend();
});

afterEach(() => {
  setDocumentAppHost(null);
  cleanup();
  disk.uninstall();
});

/** Opens `text` from a file into a mounted editor in source mode; answers its tab id and view. */
async function openInEditor(path: string, text: string) {
  disk.put(path, text);
  render(<Panels />);
  await act(() => loadFile(path));
  const id = store().activeId;
  act(() => store().setMode(id, 'source'));
  // The editor's code loads on first use.
  const view = await vi.waitFor(
    () => {
      const element = document.querySelector<HTMLElement>('.cm-editor');
      const found = element && EditorView.findFromDOM(element);
      if (!found) throw new Error('no editor yet');
      return found;
    },
    { timeout: 10_000 },
  );
  return { id, view };
}

/** Types `text` at the end of the document as keys do. */
function typeAtEnd(view: EditorView, text: string) {
  act(() =>
    view.dispatch({
      changes: { from: view.state.doc.length, insert: text },
      userEvent: 'input.type',
    }),
  );
}

/** Saves tab `id`, typing `text` while its write is held; resolves once the save answers. */
async function saveTypingMeanwhile(id: string, view: EditorView, text: string) {
  const gate = disk.gate('write_text_file');
  let saving!: Promise<string | null>;
  act(() => {
    saving = saveTab(id);
  });
  await act(() => gate.reached);
  typeAtEnd(view, text);
  gate.release();
  await act(() => saving);
}

describe('keys typed while a save runs', { timeout: 20_000 }, () => {
  it('stay in the editor, unsaved, and undo goes back across the save', async () => {
    const { id, view } = await openInEditor('/d/keys.md', 'first');
    act(() => store().updateContent(id, 'first line'));
    await saveTypingMeanwhile(id, view, ' TYPED');

    const tab = () => store().tabs.find((entry) => entry.id === id)!;
    expect(disk.text('/d/keys.md')).toBe('first line');
    expect(view.state.doc.toString()).toBe('first line TYPED');
    // Typed keys reach the tab once their frame is drawn.
    await vi.waitFor(() =>
      expect(tab()).toMatchObject({
        content: 'first line TYPED',
        diskContent: 'first line',
        dirty: true,
      }),
    );

    // Back to what was written: clean; forward again: unsaved.
    act(() => void undo(view));
    expect(tab()).toMatchObject({ content: 'first line', dirty: false });
    act(() => void redo(view));
    expect(tab()).toMatchObject({ content: 'first line TYPED', dirty: true });
  });

  it('are an undo step of their own, however soon after the keys before the save', async () => {
    const { id, view } = await openInEditor('/d/soon.md', 'first');
    // Typed in one burst: the editor would join all of it into one step.
    typeAtEnd(view, ' line');
    await saveTypingMeanwhile(id, view, ' TYPED');

    const tab = () => store().tabs.find((entry) => entry.id === id)!;
    expect(disk.text('/d/soon.md')).toBe('first line');
    act(() => void undo(view));
    expect(tab()).toMatchObject({ content: 'first line', dirty: false });
    act(() => void undo(view));
    expect(tab()).toMatchObject({ content: 'first', dirty: true });
  });
});
