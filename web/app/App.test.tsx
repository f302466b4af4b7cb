// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { stubLayoutForEditorTests } from '../editor/testSupport';
import { useDocumentStore, createDefaultTab } from '../workspace';
import { App } from './App';
import { resetStartupFileForTests } from './startupFile';
import { getLastFile } from '../workspace/documentIo';
import { resetSettingsForTests } from '../base/settings';
import { installFakeBackend, type FakeBackend } from '../platform/testing';
import { shellFeatures } from '../base';
import { preloadEditor } from '../shell';

// The preload's idle warm-up would go on loading KaTeX and the highlighter
// after this file's page is gone; it is not what is tested here.
vi.mock('../editor/editorWarmUp', () => ({ warmUpEditor: () => undefined }));

stubLayoutForEditorTests();

// Each start loads the editor's code in the background once it is done.
// Loaded here first, as a page that has been up a moment has it: otherwise
// on a loaded machine that load outlasted the file's tests and its
// callbacks ran once the test page was gone ("window is not defined").
beforeAll(() => preloadEditor(), 60_000);

let backend: FakeBackend;

function commandsCalled(name: string) {
  return backend.calls(name);
}

beforeEach(() => {
  resetSettingsForTests({ locale: 'en' });
  resetStartupFileForTests();
  const blank = createDefaultTab('preview');
  useDocumentStore.setState({ tabs: [blank], activeId: blank.id, focusMode: false });
  backend = installFakeBackend();
});

afterEach(async () => {
  vi.useRealTimers();
  cleanup();
  // The teardown queues unwatch_file; let it reach the bridge before it goes.
  await new Promise((resolve) => setTimeout(resolve, 10));
  backend.uninstall();
});

/**
 * For a wait that covers a dialog's first showing, which loads the dialog's
 * modules: the test runner prepares them on that first import, which alone
 * took over a second with eight test runs beside it.
 */
const firstShowing = { timeout: 10_000 };

/**
 * Renders the App and waits for its start-up, which runs the whole page (a
 * start-up file is loaded, the session read and written): over a second on
 * a loaded machine, past a wait's default.
 */
async function startApp() {
  const view = render(<App />);
  await vi.waitFor(
    () => expect(document.querySelector('.app')?.getAttribute('aria-busy')).toBe('false'),
    { timeout: 10_000 },
  );
  return view;
}

// The whole page runs in each test: on a loaded machine one takes seconds.
describe('App', { timeout: 30_000 }, () => {
  it('shows the welcome page after a start without files', async () => {
    await startApp();
    expect(screen.getByText('Welcome to Vorlane')).toBeTruthy();
    expect(commandsCalled('get_startup_file')).toHaveLength(1);
    expect(commandsCalled('load_session_backup')).toHaveLength(1);
    expect(backend.bridge.invoke).toHaveBeenCalledWith('plugin:window|set_title', {
      value: 'Untitled \u2014 Vorlane',
    });
  });

  it('opens the start-up file as an external, read-only document with its title', async () => {
    backend.put('/docs/start.md', '# Start\n');
    backend.startupFile = '/docs/start.md';
    await startApp();
    const tab = useDocumentStore.getState().getActive();
    expect(tab).toMatchObject({
      path: '/docs/start.md',
      externalDocument: true,
      documentEditable: false,
    });
    expect(screen.getByRole('tab', { name: 'start.md' }).getAttribute('aria-selected')).toBe(
      'true',
    );
    await vi.waitFor(() =>
      expect(backend.bridge.invoke).toHaveBeenCalledWith('plugin:window|set_title', {
        value: 'start.md \u2014 Vorlane',
      }),
    );
  });

  it('reopens the last file at a start without files, and forgets it when an untitled tab shows', async () => {
    resetSettingsForTests({ locale: 'en', workspace: { lastFile: '/docs/last.md' } });
    backend.put('/docs/last.md', 'last\n');
    await startApp();
    await vi.waitFor(() =>
      expect(useDocumentStore.getState().getActive()).toMatchObject({
        path: '/docs/last.md',
        externalDocument: false,
        documentEditable: true,
      }),
    );
    expect(getLastFile()).toBe('/docs/last.md');
    act(() => {
      useDocumentStore.getState().newTab('');
    });
    await vi.waitFor(() => expect(getLastFile()).toBeNull());
  });

  it('re-checks the open files once, 120 ms after a burst of file-changed events', async () => {
    backend.put('/docs/a.md', 'a\n');
    backend.startupFile = '/docs/a.md';
    await startApp();
    await act(async () => {
      await new Promise((resolve) => setTimeout(resolve, 50));
    });
    vi.useFakeTimers();
    // A check asks each file's stamp first (and reads only a changed file).
    const before = commandsCalled('file_stamp').length;
    act(() => {
      for (let i = 0; i < 3; i += 1) backend.bridge.emit('file-changed', '/docs/a.md');
    });
    await act(async () => {
      await vi.advanceTimersByTimeAsync(100);
    });
    expect(commandsCalled('file_stamp')).toHaveLength(before);
    await act(async () => {
      await vi.advanceTimersByTimeAsync(40);
    });
    expect(commandsCalled('file_stamp')).toHaveLength(before + 1);
  });

  it('answers a close request of a clean window by flushing the backup and destroying it', async () => {
    await startApp();
    await act(async () => {
      backend.bridge.emit('window:close-requested', null);
      await new Promise((resolve) => setTimeout(resolve, 20));
    });
    await vi.waitFor(() => expect(commandsCalled('plugin:window|destroy')).toHaveLength(1));
    const order = backend.bridge.invoke.mock.calls.map((call) => call[0]);
    expect(order.lastIndexOf('save_session_backup')).toBeLessThan(
      order.indexOf('plugin:window|destroy'),
    );
  });

  it('keeps the window when the save question about untitled text is cancelled', async () => {
    await startApp();
    act(() => {
      const id = useDocumentStore.getState().newTab('draft');
      useDocumentStore.getState().activateTab(id);
    });
    await act(async () => {
      backend.bridge.emit('window:close-requested', null);
    });
    const cancel = await screen.findByRole('button', { name: 'Cancel' });
    await act(async () => {
      fireEvent.click(cancel);
      await new Promise((resolve) => setTimeout(resolve, 20));
    });
    expect(commandsCalled('plugin:window|destroy')).toHaveLength(0);
    expect(useDocumentStore.getState().getActive().content).toBe('draft');
  });

  describe('closing after "Keep Current" on a file changed on disk, with an untitled draft', () => {
    // The untitled draft comes first; its question is answered "Don't save".
    // The changed file's save is then refused and the "File Changed" dialog
    // asks again: the close flow goes on with that answer.
    async function closeWithConflict() {
      await startApp();
      let fileId = '';
      act(() => {
        const store = useDocumentStore.getState();
        store.newTab('draft');
        fileId = store.openTab('/docs/a.md', 'original');
        store.updateContent(fileId, 'mine');
        store.setExternalStatus(fileId, 'conflict');
        store.activateTab(fileId);
      });
      backend.put('/docs/a.md', 'theirs');
      await act(async () => {
        backend.bridge.emit('window:close-requested', null);
      });
      fireEvent.click(await screen.findByRole('button', { name: "Don't save" }));
      await screen.findByRole('dialog', { name: 'File Changed' });
      return fileId;
    }

    it('Reload takes the file, and the window closes without the draft', async () => {
      const fileId = await closeWithConflict();
      fireEvent.click(screen.getByRole('button', { name: 'Reload' }));
      await vi.waitFor(() => expect(commandsCalled('plugin:window|destroy')).toHaveLength(1));
      const tabs = useDocumentStore.getState().tabs;
      expect(tabs.find((t) => t.id === fileId)?.content).toBe('theirs');
      expect(tabs.some((t) => t.content === 'draft')).toBe(false);
      expect(commandsCalled('write_text_file')).toHaveLength(0);
    });

    it('Keep Current keeps the window and the edits, and asks nothing more', async () => {
      const fileId = await closeWithConflict();
      await act(async () => {
        fireEvent.click(screen.getByRole('button', { name: 'Keep Current' }));
        await new Promise((resolve) => setTimeout(resolve, 50));
      });
      expect(screen.queryByRole('dialog')).toBeNull();
      expect(commandsCalled('plugin:window|destroy')).toHaveLength(0);
      expect(useDocumentStore.getState().getActive()).toMatchObject({
        id: fileId,
        content: 'mine',
      });
      expect(commandsCalled('write_text_file')).toHaveLength(0);
    });
  });

  it('opens the menubar and the about dialog from Help', async () => {
    await startApp();
    fireEvent.mouseDown(screen.getByRole('menuitem', { name: 'Help' }));
    fireEvent.mouseDown(screen.getByRole('menuitem', { name: /About Vorlane/ }));
    expect(await screen.findByRole('dialog', { name: 'About Vorlane' }, firstShowing)).toBeTruthy();
  });

  describe('the settings dialog', () => {
    const pageTitle = () => document.querySelector('.settings-page-title')?.textContent;
    const pressSettingsKey = () =>
      fireEvent.keyDown(window, { key: ',', code: 'Comma', ctrlKey: true });

    it('opens on the menus\u2019 category, and on the one it last opened with from the key', async () => {
      await startApp();
      act(() => shellFeatures.openSettings('appearance'));
      await vi.waitFor(() => expect(pageTitle()).toBe('Appearance'), firstShowing);
      fireEvent.click(document.querySelector('.settings-close')!);
      expect(document.querySelector('.settings-panel')).toBeNull();
      pressSettingsKey();
      await vi.waitFor(() => expect(pageTitle()).toBe('Appearance'));
      // While it is open the window keys leave it alone: the key opens nothing new.
      pressSettingsKey();
      expect(document.querySelectorAll('.settings-panel')).toHaveLength(1);
      fireEvent.keyDown(window, { key: 'Escape' });
      act(() => shellFeatures.openSettings('general'));
      await vi.waitFor(() => expect(pageTitle()).toBe('General'));
    });

    it('shows a changed status-bar switch and language at once', async () => {
      await startApp();
      act(() => shellFeatures.openSettings('appearance'));
      fireEvent.click(await screen.findByRole('switch', { name: 'Show Status Bar' }, firstShowing));
      expect(document.querySelector('.statusbar')).toBeNull();
      act(() => shellFeatures.openSettings('general'));
      fireEvent.change(await screen.findByLabelText('Language'), { target: { value: 'zh' } });
      expect(pageTitle()).toBe('通用');
      expect(document.documentElement.lang).toBe('zh-CN');
    });
  });
});
