// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { en, getLocale, translate } from '../../base/messages';
import { useDocumentStore } from '..';
import { loadFile, saveTab, setDocumentAppHost } from '../documentIo';
import { resetDocumentPage, collectToasts } from '../documentIo/testPage';
import { installFakeBackend, type FakeBackend } from '../../platform/testing';
import { mountExternalChecks, unmountExternalChecks } from './checkGuard';
import { startExternalChangeWatch } from './externalChangeWatch';
import { handleExternalChange } from './handleExternalChange';
import { ReloadDialogHost } from './ReloadDialog';
import { reloadActiveTab, showActiveTabStatus } from './reloadActiveTab';
import { closeReloadDialog, useReloadDialog } from './reloadDialogState';
import { syncWatchedFiles } from './watchChain';

// The asset files are stand-ins; the rewriting of links is the real one.
vi.mock('../assets', async (importOriginal) => ({
  replaceLinks: (await importOriginal<typeof import('../assets')>()).replaceLinks,
  writePendingImages: vi.fn(async () => []),
  removeWrittenImages: vi.fn(async () => undefined),
  releaseWrittenImages: vi.fn(),
  removeOrphanedAssets: vi.fn(async () => undefined),
  copyAssetsForNewPath: vi.fn(),
}));

let disk: FakeBackend;
let toasts: ReturnType<typeof collectToasts>;
const store = () => useDocumentStore.getState();
const message = (key: string) => translate(getLocale(), key);
const tabOf = (id: string) => store().tabs.find((t) => t.id === id)!;
const dialogOpen = () => useReloadDialog.getState().open;

async function open(path: string, text: string) {
  disk.put(path, text);
  await loadFile(path);
  return store().activeId;
}

beforeEach(async () => {
  await resetDocumentPage();
  mountExternalChecks();
  closeReloadDialog();
  disk = installFakeBackend();
  toasts = collectToasts();
});

afterEach(() => {
  cleanup();
  disk.uninstall();
  toasts.stop();
});

describe('handleExternalChange', () => {
  it('takes over a new disk text in a clean active tab, carrying the cursor, with a toast and no dialog', async () => {
    const id = await open('/d/a.md', 'hello world');
    store().setDocumentOptions(id, {
      viewState: { anchor: 8, head: 8, scrollAnchor: 0, scrollOffset: 0, scrollLeft: 0 },
    });
    const identity = disk.put('/d/a.md', 'hello, big world');
    await handleExternalChange();
    expect(tabOf(id)).toMatchObject({
      content: 'hello, big world',
      diskContent: 'hello, big world',
      dirty: false,
      revision: 1,
      fileIdentity: identity,
    });
    expect(tabOf(id).viewState?.anchor).toBe(13);
    expect(toasts.toasts).toEqual([{ message: message('toast.externalReload'), kind: 'info' }]);
    expect(dialogOpen()).toBe(false);
  });

  it('reloads a clean background tab without a toast', async () => {
    const id = await open('/d/a.md', 'a');
    await open('/d/b.md', 'b');
    disk.put('/d/a.md', 'a2');
    await handleExternalChange();
    expect(tabOf(id).content).toBe('a2');
    expect(toasts.toasts).toEqual([]);
  });

  it('makes a dirty tab clean when the disk now holds exactly its text', async () => {
    const id = await open('/d/a.md', 'base');
    store().updateContent(id, 'mine');
    disk.put('/d/a.md', 'mine', { encoding: { name: 'UTF-8', bom: true } });
    await handleExternalChange();
    expect(tabOf(id)).toMatchObject({
      content: 'mine',
      diskContent: 'mine',
      dirty: false,
      revision: 0,
      encoding: { name: 'UTF-8', bom: true },
    });
  });

  it('marks a dirty tab "conflict", keeps its edits and opens the dialog once', async () => {
    const id = await open('/d/a.md', 'base');
    store().updateContent(id, 'mine');
    disk.put('/d/a.md', 'theirs');
    await handleExternalChange();
    expect(tabOf(id)).toMatchObject({
      content: 'mine',
      diskContent: 'base',
      externalStatus: 'conflict',
    });
    expect(disk.files.get('/d/a.md')?.content).toBe('theirs');
    expect(dialogOpen()).toBe(true);
    closeReloadDialog();
    await handleExternalChange();
    expect(dialogOpen()).toBe(false);
    expect(tabOf(id).content).toBe('mine');
    await expect(saveTab(id)).resolves.toBeNull();
    expect(disk.files.get('/d/a.md')?.content).toBe('theirs');
  });

  // An editor holding an edit back (a code block's typing pause) reports it
  // when the editors' changes are flushed, as the App's flush does.
  it.each([
    ['a new text on disk', 'theirs', 'conflict', 'base'],
    ['the held edit on disk', 'mine', undefined, 'mine'],
  ])(
    'counts edits an editor still holds as the tab’s: %s',
    async (_name, onDisk, status, diskContent) => {
      const id = await open('/d/a.md', 'base');
      setDocumentAppHost({
        flushEditorChanges: () => {
          if (tabOf(id).content === 'base') store().updateContent(id, 'mine');
        },
      });
      disk.put('/d/a.md', onDisk);
      await handleExternalChange();
      expect(tabOf(id)).toMatchObject({ content: 'mine', diskContent, revision: 0 });
      expect(tabOf(id).externalStatus).toBe(status);
      expect(dialogOpen()).toBe(status === 'conflict');
      expect(toasts.toasts).toEqual([]);
    },
  );

  it('does not open the dialog for a background tab in conflict, but shows it when that tab is selected', async () => {
    const id = await open('/d/a.md', 'base');
    store().updateContent(id, 'mine');
    await open('/d/b.md', 'b');
    disk.put('/d/a.md', 'theirs');
    await handleExternalChange();
    expect(tabOf(id).externalStatus).toBe('conflict');
    expect(dialogOpen()).toBe(false);
    store().activateTab(id);
    showActiveTabStatus();
    expect(dialogOpen()).toBe(true);
    expect(toasts.toasts).toEqual([{ message: message('error.externalConflict'), kind: 'error' }]);
  });

  it('clears a conflict once the disk holds the last read text again', async () => {
    const id = await open('/d/a.md', 'base');
    store().updateContent(id, 'mine');
    disk.put('/d/a.md', 'theirs');
    await handleExternalChange();
    disk.put('/d/a.md', 'base');
    await handleExternalChange();
    expect(tabOf(id)).toMatchObject({ content: 'mine', dirty: true });
    expect(tabOf(id).externalStatus).toBeUndefined();
  });

  it('marks a deleted file "unavailable", keeps the text and warns once', async () => {
    const id = await open('/d/a.md', 'text');
    store().updateContent(id, 'text and edits');
    disk.remove('/d/a.md');
    await handleExternalChange();
    await handleExternalChange();
    expect(tabOf(id)).toMatchObject({ content: 'text and edits', externalStatus: 'unavailable' });
    expect(toasts.toasts).toEqual([
      { message: message('error.externalFileMissing'), kind: 'error' },
    ]);
    disk.put('/d/a.md', 'text');
    await handleExternalChange();
    expect(tabOf(id).externalStatus).toBeUndefined();
  });

  it('marks an unreadable file "unavailable"', async () => {
    const id = await open('/d/a.md', 'text');
    // A change of its permissions gives the file another stamp.
    disk.put('/d/a.md', 'text');
    disk.failNext('read_text_file', 'Permission denied (os error 13)');
    await handleExternalChange();
    expect(tabOf(id)).toMatchObject({ content: 'text', externalStatus: 'unavailable' });
  });

  it('follows a file renamed by another program to its new path, keeping unsaved text', async () => {
    const id = await open('/d/a.md', 'text');
    store().updateContent(id, 'unsaved');
    disk.rename('/d/a.md', '/d/renamed.md');
    await handleExternalChange();
    expect(tabOf(id)).toMatchObject({ path: '/d/renamed.md', content: 'unsaved', dirty: true });
    expect(tabOf(id).externalStatus).toBeUndefined();
  });

  it('does not follow a rename onto a path another tab holds, nor a move to another folder', async () => {
    const id = await open('/d/a.md', 'text');
    disk.rename('/d/a.md', '/e/a.md');
    await handleExternalChange();
    expect(tabOf(id)).toMatchObject({ path: '/d/a.md', externalStatus: 'unavailable' });
  });

  it('leaves the tab alone while its own save of that text is in flight', async () => {
    const id = await open('/d/a.md', 'base');
    store().updateContent(id, 'mine');
    // The file already holds the new text; the reply of the save has not come back yet.
    const gate = disk.gate('write_text_file', 'after');
    const saving = saveTab(id);
    await gate.reached;
    expect(disk.files.get('/d/a.md')?.content).toBe('mine');
    await handleExternalChange();
    expect(tabOf(id)).toMatchObject({ diskContent: 'base', dirty: true });
    expect(tabOf(id).externalStatus).toBeUndefined();
    gate.release();
    await saving;
    expect(tabOf(id).dirty).toBe(false);
  });

  it('leaves the tab alone while its own save is half written', async () => {
    const id = await open('/d/a.md', 'base text');
    store().updateContent(id, 'mine, longer');
    // Saves run beside the window: a check may read the file mid-rewrite,
    // neither the old text nor the new.
    const gate = disk.gate('write_text_file', 'after');
    const saving = saveTab(id);
    await gate.reached;
    disk.put('/d/a.md', 'mine, le text');
    await handleExternalChange();
    expect(tabOf(id).externalStatus).toBeUndefined();
    expect(dialogOpen()).toBe(false);
    gate.release();
    await saving;
    expect(tabOf(id)).toMatchObject({ dirty: false, diskContent: 'mine, longer' });
  });

  describe('a CRLF document', () => {
    it('sees no change when its file still holds the same text in CRLF', async () => {
      const id = await open('/d/win.md', 'a\r\nb\r\n');
      store().updateContent(id, 'a\nb\nc\n');
      await handleExternalChange();
      expect(tabOf(id)).toMatchObject({ content: 'a\nb\nc\n', dirty: true, revision: 0 });
      expect(tabOf(id).externalStatus).toBeUndefined();
      expect(dialogOpen()).toBe(false);
    });

    it('becomes clean when another program wrote the editor text in CRLF', async () => {
      const id = await open('/d/win.md', 'a\r\n');
      store().updateContent(id, 'a\nb\n');
      disk.put('/d/win.md', 'a\r\nb\r\n');
      await handleExternalChange();
      expect(tabOf(id)).toMatchObject({ dirty: false, diskContent: 'a\nb\n', lineEnding: 'crlf' });
    });

    it('reloads a clean tab in its style and keeps it after its own save', async () => {
      const id = await open('/d/win.md', 'a\r\n');
      disk.put('/d/win.md', 'x\r\ny\r\n');
      await handleExternalChange();
      expect(tabOf(id)).toMatchObject({ content: 'x\ny\n', lineEnding: 'crlf', dirty: false });
      store().updateContent(id, 'x\ny\nz\n');
      await saveTab(id);
      await handleExternalChange();
      expect(disk.files.get('/d/win.md')?.content).toBe('x\r\ny\r\nz\r\n');
      expect(tabOf(id)).toMatchObject({ dirty: false, revision: 1 });
    });
  });

  describe('standing down', () => {
    it('skips untitled tabs', async () => {
      store().newTab('draft');
      await handleExternalChange();
      expect(disk.calls('read_text_file')).toHaveLength(0);
    });

    it('does nothing once the App is torn down, and drops a check overtaken by the teardown', async () => {
      const id = await open('/d/a.md', 'base');
      disk.put('/d/a.md', 'theirs');
      const gate = disk.gate('read_text_file');
      const running = handleExternalChange();
      await gate.reached;
      unmountExternalChecks();
      gate.release();
      await running;
      await handleExternalChange();
      expect(tabOf(id).content).toBe('base');
    });

    it('lets only the newest check of a tab act', async () => {
      const id = await open('/d/a.md', 'base');
      disk.put('/d/a.md', 'first');
      const gate = disk.gate('read_text_file');
      const older = handleExternalChange();
      await gate.reached;
      disk.remove('/d/a.md');
      disk.put('/d/a.md', 'second');
      await handleExternalChange();
      gate.release();
      await older;
      expect(tabOf(id).content).toBe('second');
    });

    it('drops a check whose tab closed or moved meanwhile', async () => {
      const id = await open('/d/a.md', 'base');
      const other = await open('/d/b.md', 'b');
      disk.put('/d/a.md', 'theirs');
      disk.put('/d/b.md', 'theirs');
      const gateA = disk.gate('read_text_file');
      const gateB = disk.gate('read_text_file');
      const running = handleExternalChange();
      await gateA.reached;
      await gateB.reached;
      store().closeTab(id);
      store().setPath(other, '/d/b2.md');
      gateA.release();
      gateB.release();
      await running;
      expect(tabOf(other).content).toBe('b');
      expect(tabOf(other).externalStatus).toBeUndefined();
    });
  });
});

describe('checks of a file whose stamp is unchanged', () => {
  const reads = () => disk.calls('read_text_file').length;

  it('does not read a file again while its stamp is the one taken before the last read', async () => {
    const id = await open('/d/a.md', 'base');
    const afterOpen = reads();
    await handleExternalChange();
    await handleExternalChange();
    expect(reads()).toBe(afterOpen);
    expect(tabOf(id)).toMatchObject({ content: 'base', dirty: false, revision: 0 });
  });

  it('still sees every kind of change after the open', async () => {
    const cases: {
      label: string;
      edit?: string;
      disk: string;
      expected: Record<string, unknown>;
    }[] = [
      {
        label: 'clean tab, new text',
        disk: 'theirs',
        expected: { content: 'theirs', revision: 1 },
      },
      {
        label: 'dirty tab, new text',
        edit: 'mine',
        disk: 'theirs',
        expected: { content: 'mine', externalStatus: 'conflict' },
      },
      {
        label: 'dirty tab, disk now holds its text',
        edit: 'mine',
        disk: 'mine',
        expected: { content: 'mine', diskContent: 'mine', dirty: false },
      },
      {
        label: 'same text written again',
        disk: 'base',
        expected: { content: 'base', revision: 0 },
      },
    ];
    for (const c of cases) {
      await resetDocumentPage();
      closeReloadDialog();
      const id = await open('/d/a.md', 'base');
      await handleExternalChange();
      if (c.edit !== undefined) store().updateContent(id, c.edit);
      const before = reads();
      disk.put('/d/a.md', c.disk);
      await handleExternalChange();
      expect(reads(), c.label).toBe(before + 1);
      expect(tabOf(id), c.label).toMatchObject(c.expected);
    }
  });

  it('keeps a dirty tab’s edits without a conflict and clears a stale status', async () => {
    const id = await open('/d/a.md', 'base');
    store().updateContent(id, 'mine');
    store().setExternalStatus(id, 'unavailable');
    const before = reads();
    await handleExternalChange();
    expect(reads()).toBe(before);
    expect(tabOf(id)).toMatchObject({ content: 'mine', dirty: true });
    expect(tabOf(id).externalStatus).toBeUndefined();
  });

  it('reads the file when it has no stamp, and again after a save or a rename', async () => {
    const cases: { label: string; change: (id: string) => Promise<void> | void }[] = [
      {
        label: 'no stamp',
        change: (id) => store().setDocumentOptions(id, { diskStamp: undefined }),
      },
      {
        label: 'saved',
        change: async (id) => {
          store().updateContent(id, 'saved');
          await saveTab(id);
        },
      },
      { label: 'path changed', change: (id) => store().setPath(id, '/d/a.md') },
    ];
    for (const c of cases) {
      await resetDocumentPage();
      const id = await open('/d/a.md', 'base');
      await c.change(id);
      expect(tabOf(id).diskStamp, c.label).toBeUndefined();
      const before = reads();
      await handleExternalChange();
      expect(reads(), c.label).toBe(before + 1);
    }
  });

  it('falls back to reading when the stamp cannot be taken', async () => {
    const id = await open('/d/a.md', 'base');
    disk.failNext('file_stamp', 'Permission denied (os error 13)');
    disk.put('/d/a.md', 'theirs');
    await handleExternalChange();
    expect(tabOf(id).content).toBe('theirs');
  });
});

describe('the watch chain', () => {
  it('watches the sorted open paths, once per change of the set, and checks after each change', async () => {
    await open('/d/b.md', 'b');
    await open('/d/a.md', 'a');
    await syncWatchedFiles(store().tabs);
    await syncWatchedFiles(store().tabs);
    expect(disk.calls('watch_file')).toEqual([{ paths: ['/d/a.md', '/d/b.md'] }]);
    // One stamp before each open's read, one for each check of each file.
    expect(disk.calls('file_stamp').length).toBeGreaterThanOrEqual(4);
    for (const tab of store().tabs) store().closeTab(tab.id);
    await syncWatchedFiles(store().tabs);
    expect(disk.calls('unwatch_file')).toHaveLength(1);
  });

  it('shows a failed registration and goes on with the next one', async () => {
    await open('/d/a.md', 'a');
    disk.failNext('watch_file', 'inotify watch limit reached');
    const first = syncWatchedFiles(store().tabs);
    await open('/d/b.md', 'b');
    await syncWatchedFiles(store().tabs);
    await first;
    expect(toasts.toasts).toEqual([
      { message: '操作失败：inotify watch limit reached', kind: 'error' },
    ]);
    expect(disk.calls('watch_file').map((c) => c.paths)).toEqual([
      ['/d/a.md'],
      ['/d/a.md', '/d/b.md'],
    ]);
  });
});

describe('startExternalChangeWatch', () => {
  it('follows the tabs, re-checks on focus and when the page becomes visible, and unwatches at teardown', async () => {
    const stop = startExternalChangeWatch();
    const id = await open('/d/a.md', 'a');
    await vi.waitFor(() => expect(disk.calls('watch_file')).toEqual([{ paths: ['/d/a.md'] }]));

    disk.put('/d/a.md', 'focus');
    window.dispatchEvent(new Event('focus'));
    await vi.waitFor(() => expect(tabOf(id).content).toBe('focus'));

    disk.put('/d/a.md', 'visible');
    document.dispatchEvent(new Event('visibilitychange'));
    await vi.waitFor(() => expect(tabOf(id).content).toBe('visible'));

    stop();
    await vi.waitFor(() => expect(disk.calls('unwatch_file').length).toBeGreaterThan(0));
    disk.put('/d/a.md', 'after teardown');
    window.dispatchEvent(new Event('focus'));
    await handleExternalChange();
    expect(tabOf(id).content).toBe('visible');
  });
});

describe('reload dialog', () => {
  it('reloads the active tab on the person\u2019s choice, dropping the edits, and closes', async () => {
    const id = await open('/d/a.md', 'base');
    store().updateContent(id, 'mine');
    disk.put('/d/a.md', 'theirs');
    await handleExternalChange();
    render(<ReloadDialogHost locale="en" />);
    expect(screen.getByText(en['reload.body'])).toBeTruthy();
    fireEvent.click(screen.getByText(en['reload.confirm']));
    await vi.waitFor(() => expect(dialogOpen()).toBe(false));
    expect(tabOf(id)).toMatchObject({ content: 'theirs', dirty: false });
    expect(tabOf(id).externalStatus).toBeUndefined();
    expect(toasts.toasts.at(-1)).toEqual({ message: message('toast.reloaded'), kind: 'success' });
    expect(screen.queryByText(en['reload.body'])).toBeNull();
  });

  it.each([
    ['the keep button', () => fireEvent.click(screen.getByText(en['reload.keep']))],
    ['Escape', () => fireEvent.keyDown(window, { key: 'Escape' })],
  ])('keeps the edits on %s', async (_name, act) => {
    const id = await open('/d/a.md', 'base');
    store().updateContent(id, 'mine');
    disk.put('/d/a.md', 'theirs');
    await handleExternalChange();
    render(<ReloadDialogHost locale="en" />);
    act();
    expect(dialogOpen()).toBe(false);
    expect(tabOf(id)).toMatchObject({ content: 'mine', externalStatus: 'conflict' });
  });

  it('stays open and says why when the reload fails', async () => {
    const id = await open('/d/a.md', 'base');
    store().updateContent(id, 'mine');
    disk.put('/d/a.md', 'theirs');
    await handleExternalChange();
    disk.failNext('read_text_file', 'Permission denied (os error 13)');
    await reloadActiveTab();
    expect(dialogOpen()).toBe(true);
    expect(tabOf(id).content).toBe('mine');
    expect(toasts.toasts.at(-1)).toEqual({
      message: '操作失败：Permission denied (os error 13)',
      kind: 'error',
    });
  });

  it('closes when another tab becomes active and reports an unavailable one', async () => {
    const a = await open('/d/a.md', 'a');
    store().updateContent(a, 'mine');
    disk.put('/d/a.md', 'theirs');
    await handleExternalChange();
    expect(dialogOpen()).toBe(true);
    const b = await open('/d/b.md', 'b');
    store().setExternalStatus(b, 'unavailable');
    showActiveTabStatus();
    expect(dialogOpen()).toBe(false);
    expect(toasts.toasts.at(-1)).toEqual({
      message: message('error.externalFileMissing'),
      kind: 'error',
    });
  });
});
