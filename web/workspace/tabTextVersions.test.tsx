// @vitest-environment jsdom
import { act, cleanup, render } from '@testing-library/react';
import { EditorView } from '@codemirror/view';
import { createRef } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { resetSettingsForTests } from '../base/settings';
import { Editor } from '../editor/Editor';
import { type EditorHandle, type TextVersion } from '../editor';
import { stubLayoutForEditorTests } from '../editor/testSupport';
import { useDocumentStore } from './documentStore';
import { createDefaultTab } from './documentTab';
import { registerTabEditor } from './tabEditors';
import { forgetTabText, noteTabText, sameTabText } from './tabTextVersions';
import { stubEditor } from './testEditor';

stubLayoutForEditorTests();

const store = () => useDocumentStore.getState();

beforeEach(() => {
  resetSettingsForTests({ locale: 'en' });
  const blank = createDefaultTab('preview');
  useDocumentStore.setState({ tabs: [blank], activeId: blank.id });
});
afterEach(cleanup);

describe('comparing a tab text through its editor', () => {
  const version = { doc: {} } as TextVersion;
  // known: the noted text; asked: what the editor answers for the compared text.
  it.each([
    ['texts of different lengths differ without asking', 'abc', 'abcd', true, 'unused', false, 0],
    ['the editor says equal', 'abc', 'abc', true, true, true, 1],
    ['the editor says different', 'abc', 'abd', true, false, false, 1],
    ['the editor cannot tell: the strings decide', 'abc', 'abd', true, undefined, false, 1],
    ['the editor cannot tell, equal strings', 'abc', 'abc', true, undefined, true, 1],
    ['nothing noted: the strings decide', 'abc', 'abc', false, false, true, 0],
  ] as const)('%s', (_name, known, text, noted, answer, expected, asks) => {
    const sameTextAs = vi.fn(() => (answer === 'unused' ? undefined : answer));
    const unregister = registerTabEditor(
      'tab',
      stubEditor({ textVersion: vi.fn(() => version), sameTextAs }),
    );
    try {
      if (noted) noteTabText('tab', 'disk', known);
      else forgetTabText('tab');
      expect(sameTabText('tab', 'disk', known, text)).toBe(expected);
      expect(sameTextAs).toHaveBeenCalledTimes(asks);
    } finally {
      forgetTabText('tab');
      unregister();
    }
  });

  it('compares the strings when the noted text is another than the one asked about', () => {
    const sameTextAs = vi.fn(() => true);
    const unregister = registerTabEditor(
      'tab',
      stubEditor({ textVersion: vi.fn(() => version), sameTextAs }),
    );
    noteTabText('tab', 'disk', 'old');
    expect(sameTabText('tab', 'disk', 'new', 'abc')).toBe(false);
    expect(sameTextAs).not.toHaveBeenCalled();
    forgetTabText('tab');
    unregister();
  });
});

describe('the dirty state of a draft its editor holds', () => {
  /** A tab opened from disk with its editor mounted and registered, edits reported to the store. */
  function openWithEditor(disk: string) {
    const id = store().openTab('/d/a.md', disk);
    const handle = createRef<EditorHandle>();
    const asked = vi.fn();
    render(
      <Editor
        ref={(editor) => {
          (handle as { current: EditorHandle | null }).current = editor;
          if (!editor) return;
          const spied: EditorHandle = {
            ...editor,
            sameTextAs: (version, text) => {
              const answer = editor.sameTextAs(version, text);
              asked(answer);
              return answer;
            },
          };
          registerTabEditor(id, spied);
        }}
        value={disk}
        mode="source"
        onChange={(text) => store().updateContent(id, text)}
        onModeChange={() => undefined}
      />,
    );
    const view = EditorView.findFromDOM(document.querySelector('.cm-editor') as HTMLElement)!;
    const edit = (from: number, to: number, insert: string) =>
      act(() => view.dispatch({ changes: { from, to, insert } }));
    const tab = () => store().tabs.find((t) => t.id === id)!;
    return { edit, tab, asked };
  }

  it.each([
    [
      'typing a character and deleting it',
      [
        [5, 5, 'x'],
        [5, 6, ''],
      ],
      false,
    ],
    ['replacing a character with itself', [[2, 3, 'c']], false],
    ['replacing a character with another', [[2, 3, 'C']], true],
    ['swapping two characters', [[0, 2, 'ba']], true],
    [
      'deleting a character and typing another elsewhere',
      [
        [0, 1, ''],
        [4, 4, 'z'],
      ],
      true,
    ],
    [
      'deleting a line break and typing it back',
      [
        [6, 7, ''],
        [6, 6, '\n'],
      ],
      false,
    ],
  ] as const)('after %s, answered by the editor', (_name, edits, dirty) => {
    const { edit, tab, asked } = openWithEditor('abcdef\nghij');
    for (const [from, to, insert] of edits) edit(from, to, insert);
    expect(tab().dirty).toBe(dirty);
    expect(tab().content === tab().diskContent).toBe(!dirty);
    // The last comparison, at the file's length, came from the editor's versions.
    expect(asked).toHaveBeenLastCalledWith(!dirty);
  });

  it('is clean again after a save once the draft returns to the saved text', () => {
    const { edit, tab, asked } = openWithEditor('abcdef');
    edit(0, 0, 'x');
    store().markSaved(tab().id, undefined, tab().content);
    expect(tab().dirty).toBe(false);
    edit(0, 1, 'y');
    expect(tab().dirty).toBe(true);
    asked.mockClear();
    edit(0, 1, 'x');
    expect(tab().dirty).toBe(false);
    // Asked twice: against the saved text (equal) and the previous draft (not).
    expect(asked.mock.calls).toEqual([[true], [false]]);
  });
});
