// @vitest-environment jsdom
// The first editor the page shows, once the editor's code has been loaded
// ahead: a file of its own, so that no other case has drawn an editor
// before (a lazily loaded component, once resolved, no longer suspends).
import { act, cleanup, render } from '@testing-library/react';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { stubLayoutForEditorTests } from '../editor/testSupport';
import { defaultEncoding, useDocumentStore } from '../workspace';
import { preloadEditor } from './EditorPanels';
import { StorePanels } from './testPanels';

// The idle warm-up the preload schedules would go on loading KaTeX and the
// highlighter after this file's page is gone; it is not what is tested here.
vi.mock('../editor/editorWarmUp', () => ({ warmUpEditor: () => undefined }));

stubLayoutForEditorTests();
beforeAll(() => preloadEditor(), 60_000);
afterEach(cleanup);

describe('the first document opened after the editor was loaded ahead', () => {
  it('has its editor in the render that shows its tab, with no loading stand-in first', () => {
    render(<StorePanels />);
    act(() => {
      useDocumentStore.getState().openTab('/d/first.md', '# First', defaultEncoding, null);
    });
    expect(document.querySelector('.editor-loading')).toBeNull();
    expect(document.querySelector('.cm-editor')?.textContent).toContain('First');
  });
});
