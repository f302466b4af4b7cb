// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { getLocale, translate } from '../../base/messages';
import { getSetting, setSetting } from '../../base/settings';
import {
  addRecentFile,
  pendingScrollForTests,
  rebaseRecentFiles,
  registerTabEditor,
  removeRecentFile,
  useDocumentStore,
} from '..';
import { stubEditor } from '../testEditor';
import { setDocumentAppHost } from './appHost';
import { loadFile, openFile } from './loadFile';
import { currentNavigationSeq } from './navigationSeq';
import { installFakeBackend, type FakeBackend } from '../../platform/testing';
import { collectToasts, resetDocumentPage } from './testPage';

vi.mock('../recentFiles', () => ({
  addRecentFile: vi.fn(),
  removeRecentFile: vi.fn(),
  rebaseRecentFiles: vi.fn(),
}));

let disk: FakeBackend;
let toasts: ReturnType<typeof collectToasts>;
const store = () => useDocumentStore.getState();
const message = (key: string, params?: Record<string, string>) =>
  translate(getLocale(), key, params);
const titles: (string | null)[] = [];

beforeEach(async () => {
  await resetDocumentPage();
  vi.clearAllMocks();
  disk = installFakeBackend();
  toasts = collectToasts();
  titles.length = 0;
  setDocumentAppHost({ setWindowTitle: (path) => titles.push(path) });
  vi.stubGlobal('requestAnimationFrame', (callback: FrameRequestCallback) => {
    callback(0);
    return 0;
  });
});

afterEach(() => {
  disk.uninstall();
  toasts.stop();
  vi.unstubAllGlobals();
});

describe('loadFile', () => {
  it('opens a large file clean and active, and a navigation started meanwhile leaves it behind', async () => {
    const big = '# Big\r\n\r\n' + 'words in a line\r\n'.repeat(30_000);
    disk.put('/d/big.md', big);
    disk.put('/d/small.md', '# Small\n');
    await expect(loadFile('/d/big.md')).resolves.toBe(true);
    expect(store().getActive()).toMatchObject({
      path: '/d/big.md',
      content: big.replaceAll('\r\n', '\n'),
      lineEnding: 'crlf',
      dirty: false,
    });

    disk.put('/d/other-big.md', big);
    const overtaken = loadFile('/d/other-big.md');
    await expect(loadFile('/d/small.md')).resolves.toBe(true);
    await expect(overtaken).resolves.toBe(true);
    expect(store().getActive().path).toBe('/d/small.md');
    expect(store().tabs.filter((t) => t.path === '/d/other-big.md')).toHaveLength(1);
  });

  it('opens a file into the active tab, titles the window and remembers it', async () => {
    const identity = disk.put('/d/a.md', '# A\n');
    const before = currentNavigationSeq();
    await expect(loadFile('/d/a.md')).resolves.toBe(true);
    const tab = store().getActive();
    expect(tab).toMatchObject({
      path: '/d/a.md',
      content: '# A\n',
      dirty: false,
      fileIdentity: identity,
      externalDocument: false,
      documentEditable: true,
    });
    expect(store().tabs).toHaveLength(1);
    expect(currentNavigationSeq()).toBe(before + 1);
    expect(titles).toEqual(['/d/a.md']);
    expect(getSetting('parvex.lastFile')).toBe('/d/a.md');
    expect(addRecentFile).toHaveBeenCalledWith('/d/a.md');
  });

  it('activates an open tab of the same file in another spelling without reading it', async () => {
    disk.put('C:\\Docs\\A.md', 'disk');
    await loadFile('C:\\Docs\\A.md');
    const id = store().activeId;
    store().updateContent(id, 'edited');
    store().newTab();
    const reads = disk.calls('read_text_file').length;
    await expect(loadFile('c:/docs/a.md')).resolves.toBe(true);
    expect(store().activeId).toBe(id);
    expect(store().getActive().content).toBe('edited');
    expect(disk.calls('read_text_file')).toHaveLength(reads);
  });

  it('moves the tab of a file renamed by another program instead of opening a second one', async () => {
    disk.put('/d/old.md', 'text');
    await loadFile('/d/old.md');
    const id = store().activeId;
    store().updateContent(id, 'unsaved');
    disk.rename('/d/old.md', '/d/new.md');
    await expect(loadFile('/d/new.md')).resolves.toBe(true);
    expect(store().tabs).toHaveLength(1);
    expect(store().getActive()).toMatchObject({ id, path: '/d/new.md', content: 'unsaved' });
    expect(rebaseRecentFiles).toHaveBeenCalledWith('/d/old.md', '/d/new.md');
  });

  it('opens a second file with the same identity (a hard link) as its own tab when the first still exists', async () => {
    const identity = disk.put('/d/a.md', 'text');
    await loadFile('/d/a.md');
    disk.put('/d/link.md', 'text', { identity });
    await loadFile('/d/link.md');
    expect(store().tabs.map((t) => t.path)).toEqual(['/d/a.md', '/d/link.md']);
  });

  it.each([
    [true, 'preview', false],
    [false, 'source', true],
  ] as const)(
    'opens an external file with externalOpenReadOnly %s in %s mode, editable %s',
    async (readOnly, mode, editable) => {
      await resetDocumentPage({
        preferences: { externalOpenReadOnly: readOnly ? 'on' : 'off', defaultEditorMode: 'source' },
      });
      disk.put('/d/cli.md', 'x');
      await loadFile('/d/cli.md', { external: true });
      expect(store().getActive()).toMatchObject({
        mode,
        externalDocument: true,
        documentEditable: editable,
      });
      expect(getSetting('parvex.lastFile')).toBeNull();
    },
  );

  it('reports a missing file, drops it from the recent list and clears it as last file', async () => {
    setSetting('parvex.lastFile', '/d/gone.md');
    await expect(loadFile('/d/gone.md')).resolves.toBe(false);
    expect(toasts.toasts).toEqual([
      { message: message('error.externalFileMissing'), kind: 'error' },
    ]);
    expect(removeRecentFile).toHaveBeenCalledWith('/d/gone.md');
    expect(getSetting('parvex.lastFile')).toBeNull();
  });

  it('keeps the last file when an external open fails', async () => {
    setSetting('parvex.lastFile', '/d/gone.md');
    await loadFile('/d/gone.md', { external: true });
    expect(getSetting('parvex.lastFile')).toBe('/d/gone.md');
  });

  it('names the path when a followed link leads to a missing document', async () => {
    await loadFile('/d/other.md', { linkAnchor: '' });
    expect(toasts.toasts[0].message).toBe(
      message('error.linkedDocumentMissing', { path: '/d/other.md' }),
    );
  });

  it('shows an unreadable file with its own reason', async () => {
    disk.put('/d/a.md', 'x');
    disk.failNext('read_text_file', 'text_encoding_invalid');
    await loadFile('/d/a.md');
    expect(toasts.toasts[0].message).toBe(message('error.textEncodingInvalid'));
  });

  it('lets the newest of two overlapping opens decide: the older adds its tab in the background and fails silently', async () => {
    disk.put('/d/slow.md', 'slow');
    disk.put('/d/fast.md', 'fast');
    const gate = disk.gate('read_text_file');
    const slow = loadFile('/d/slow.md');
    await gate.reached;
    await loadFile('/d/fast.md');
    gate.release();
    await expect(slow).resolves.toBe(true);
    expect(store().getActive().path).toBe('/d/fast.md');
    expect(store().tabs.map((t) => t.path)).toEqual(['/d/fast.md', '/d/slow.md']);

    const failing = disk.gate('read_text_file');
    disk.failNext('read_text_file', 'file_not_found');
    const stale = loadFile('/d/missing.md');
    await failing.reached;
    await loadFile('/d/fast.md');
    failing.release();
    await expect(stale).resolves.toBe(false);
    expect(toasts.toasts).toEqual([]);
  });

  it('scrolls a mounted editor to a link anchor, or keeps the line until that editor mounts', async () => {
    disk.put('/d/a.md', 'intro\n\n## Usage\n');
    await loadFile('/d/a.md', { linkAnchor: 'usage' });
    const id = store().activeId;
    expect(pendingScrollForTests()).toEqual({ tabId: id, line: 3 });
    const editor = stubEditor();
    const unregister = registerTabEditor(id, editor);
    expect(editor.scrollToLine).toHaveBeenCalledWith(3);
    expect(pendingScrollForTests()).toBeNull();

    await loadFile('/d/a.md', { linkAnchor: 'Usage' });
    expect(editor.scrollToLine).toHaveBeenCalledTimes(2);
    unregister();
  });

  it('forgets a kept scroll when another navigation starts', async () => {
    disk.put('/d/a.md', '# Top\n');
    disk.put('/d/b.md', 'b');
    await loadFile('/d/a.md', { linkAnchor: 'top' });
    await loadFile('/d/b.md');
    expect(pendingScrollForTests()).toBeNull();
  });
});

describe('openFile', () => {
  it('opens the picked file, and does nothing when the dialog is cancelled', async () => {
    disk.put('/d/a.md', 'x');
    disk.openAnswers.push(null, '/d/a.md');
    await expect(openFile()).resolves.toBe(false);
    expect(disk.calls('read_text_file')).toHaveLength(0);
    await expect(openFile()).resolves.toBe(true);
    expect(store().getActive().path).toBe('/d/a.md');
    expect(disk.calls('plugin:dialog|open')[0]).toEqual({
      options: {
        title: '打开文件',
        multiple: false,
        directory: false,
        filters: [{ name: 'Markdown', extensions: ['md', 'markdown', 'txt'] }],
      },
    });
  });
});
