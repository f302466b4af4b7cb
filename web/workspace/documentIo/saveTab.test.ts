// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { getLocale, translate } from '../../base/messages';
import { getSetting } from '../../base/settings';
import * as assets from '../assets';
import { useDocumentStore, registerTabEditor } from '..';
import { stubEditor } from '../testEditor';
import { setDocumentAppHost } from './appHost';
import { loadFile } from './loadFile';
import { saveAs, saveTab } from './saveTab';
import { installFakeBackend, type FakeBackend } from '../../platform/testing';
import { collectToasts, resetDocumentPage } from './testPage';

// The asset files are stand-ins; the rewriting of links is the real one.
vi.mock('../assets', async (importOriginal) => ({
  replaceLinks: (await importOriginal<typeof import('../assets')>()).replaceLinks,
  writePendingImages: vi.fn(async () => []),
  removeWrittenImages: vi.fn(async () => undefined),
  releaseWrittenImages: vi.fn(),
  removeOrphanedAssets: vi.fn(async () => undefined),
  copyAssetsForNewPath: vi.fn(async (_old: string | null, _new: string, text: string) => ({
    content: text,
    replacements: new Map(),
    rollback: vi.fn(async () => undefined),
  })),
  discardPendingImages: vi.fn(),
  pendingImagesOf: vi.fn(() => []),
  registerPendingImages: vi.fn(),
}));

let disk: FakeBackend;
let toasts: ReturnType<typeof collectToasts>;
const store = () => useDocumentStore.getState();
const message = (key: string) => translate(getLocale(), key);
const written = [
  {
    relPath: '.vorlane-assets/image-1.png',
    url: 'blob:1',
    absPath: '/d/.vorlane-assets/image-1.png',
  },
];

async function open(path: string, text: string, encoding = { name: 'UTF-8', bom: false }) {
  disk.put(path, text, { encoding });
  await loadFile(path);
  return store().activeId;
}

beforeEach(async () => {
  await resetDocumentPage();
  vi.clearAllMocks();
  disk = installFakeBackend();
  toasts = collectToasts();
  vi.stubGlobal('requestAnimationFrame', () => 0);
});

afterEach(() => {
  disk.uninstall();
  toasts.stop();
  vi.unstubAllGlobals();
});

describe('saving and held-back edits', () => {
  it.each([
    { name: 'saveTab', save: () => saveTab(), target: '/d/held.md' },
    { name: 'saveAs', save: () => saveAs(), target: '/d/copy.md' },
  ])('$name writes the edits an editor had not reported yet', async ({ save, target }) => {
    const id = await open('/d/held.md', 'old');
    disk.saveAnswers.push(target);
    setDocumentAppHost({
      flushEditorChanges: () => store().updateContent(id, 'typed just now'),
    });
    await expect(save()).resolves.toBe(target);
    expect(disk.files.get(target)?.content).toBe('typed just now');
  });
});

describe('a save asked for while a file is being opened', () => {
  // The window shows the blank tab until the file's text has arrived; a save
  // dialog answered with the file's own path would write that empty tab over it.
  it.each([
    {
      name: 'saveTab of the blank tab shown',
      save: (blank: string) => saveTab(blank),
      target: null,
    },
    { name: 'saveAs', save: () => saveAs(), target: '/d/copy.md' },
  ])('$name waits and writes the opened document', async ({ save, target }) => {
    disk.put('/d/hello.md', 'hello 0\n');
    const read = disk.gate('read_text_file');
    const opening = loadFile('/d/hello.md');
    await read.reached;
    disk.saveAnswers.push(target ?? '/d/hello.md');
    const saving = save(store().activeId);
    read.release();
    await opening;
    await expect(saving).resolves.toBe(target ?? '/d/hello.md');
    expect(disk.text('/d/hello.md')).toBe('hello 0\n');
    if (target) expect(disk.text(target)).toBe('hello 0\n');
    else expect(disk.calls('plugin:dialog|save')).toHaveLength(0);
    expect(store().tabs).toHaveLength(1);
    expect(store().getActive()).toMatchObject({
      path: target ?? '/d/hello.md',
      content: 'hello 0\n',
      dirty: false,
    });
  });

  it.each([
    { name: 'saveTab', save: (blank: string) => saveTab(blank) },
    { name: 'saveAs', save: () => saveAs() },
  ])('$name of the blank tab of an empty window writes nothing', async ({ save }) => {
    disk.saveAnswers.push('/d/empty.md');
    await expect(save(store().activeId)).resolves.toBeNull();
    expect(disk.calls('plugin:dialog|save')).toHaveLength(0);
    expect(disk.calls('write_text_file')).toHaveLength(0);
  });
});

describe('a save in progress', () => {
  it.each([
    { name: 'saveTab', save: () => saveTab(), target: '/d/busy.md', failure: null },
    { name: 'saveAs', save: () => saveAs(), target: '/d/busy-copy.md', failure: null },
    {
      name: 'a failed saveTab',
      save: () => saveTab(),
      target: '/d/busy.md',
      failure: 'file_in_use',
    },
  ])(
    '$name writes the text it started with; what is typed meanwhile stays, unsaved',
    async ({ save, target, failure }) => {
      const id = await open('/d/busy.md', 'old');
      store().updateContent(id, 'new');
      disk.saveAnswers.push(target);
      if (failure) disk.failNext('write_text_file', failure);
      const gate = disk.gate('write_text_file');
      const saving = save();
      await gate.reached;
      store().updateContent(id, 'new typed');
      gate.release();
      await saving;
      const tab = store().tabs.find((entry) => entry.id === id)!;
      expect(disk.text(target)).toBe(failure ? 'old' : 'new');
      expect(tab).toMatchObject({
        content: 'new typed',
        diskContent: failure ? 'old' : 'new',
        dirty: true,
      });
    },
  );
});

describe('saving a tab again while its save runs', () => {
  it('answers with the running save and writes once, never seeing its own half-written file', async () => {
    const id = await open('/d/twice.md', 'old');
    store().updateContent(id, 'new');
    const gate = disk.gate('write_text_file', 'after');
    const first = saveTab(id);
    await gate.reached;
    disk.put('/d/twice.md', 'ne');
    const second = saveTab();
    gate.release();
    await expect(Promise.all([first, second])).resolves.toEqual(['/d/twice.md', '/d/twice.md']);
    expect(disk.calls('write_text_file')).toHaveLength(1);
    expect(store().tabs.find((tab) => tab.id === id)).toMatchObject({ dirty: false });
    expect(store().tabs.find((tab) => tab.id === id)?.externalStatus).toBeUndefined();
  });

  it('saves again once it ends when the tab has edits that save did not write', async () => {
    const id = await open('/d/again.md', 'old');
    store().updateContent(id, 'new');
    const gate = disk.gate('write_text_file');
    const first = saveTab(id);
    await gate.reached;
    store().updateContent(id, 'new and more');
    const second = saveTab(id);
    const third = saveTab(id);
    gate.release();
    await expect(Promise.all([first, second, third])).resolves.toEqual([
      '/d/again.md',
      '/d/again.md',
      '/d/again.md',
    ]);
    expect(disk.calls('write_text_file').map((call) => call.content)).toEqual([
      'new',
      'new and more',
    ]);
    expect(disk.calls('write_text_file')[1]).toMatchObject({ expectedContent: 'new' });
    expect(store().tabs.find((tab) => tab.id === id)).toMatchObject({ dirty: false });
  });

  it('does not save again when the running save failed: its failure was said', async () => {
    const id = await open('/d/again.md', 'old');
    store().updateContent(id, 'new');
    disk.failNext('write_text_file', 'file_in_use');
    const gate = disk.gate('write_text_file');
    const first = saveTab(id);
    await gate.reached;
    const second = saveTab(id);
    gate.release();
    await expect(Promise.all([first, second])).resolves.toEqual([null, null]);
    expect(disk.calls('write_text_file')).toHaveLength(1);
  });
});

describe('saveTab', () => {
  it('saves in place in the file encoding, checks what it last read, and keeps the identity', async () => {
    const id = await open('/d/a.md', 'old', { name: 'UTF-16LE', bom: true });
    const identity = store().getActive().fileIdentity;
    store().updateContent(id, 'new');
    const titles: (string | null)[] = [];
    setDocumentAppHost({ setWindowTitle: (p) => titles.push(p) });
    const editor = stubEditor();
    registerTabEditor(id, editor);

    await expect(saveTab()).resolves.toBe('/d/a.md');
    expect(disk.calls('write_text_file')).toEqual([
      {
        path: '/d/a.md',
        content: 'new',
        encoding: { name: 'UTF-16LE', bom: true },
        expectedContent: 'old',
      },
    ]);
    expect(disk.files.get('/d/a.md')).toMatchObject({ content: 'new', identity });
    expect(store().getActive()).toMatchObject({
      diskContent: 'new',
      dirty: false,
      fileIdentity: identity,
    });
    expect(editor.refreshPreview).toHaveBeenCalled();
    expect(titles).toEqual(['/d/a.md']);
    expect(getSetting('parvex.lastFile')).toBe('/d/a.md');
    expect(toasts.toasts).toEqual([{ message: message('toast.saved'), kind: 'success' }]);
    expect(assets.removeOrphanedAssets).toHaveBeenCalledWith('/d/a.md', 'old', 'new');
  });

  it('writes a CRLF document back with CRLF and sees no conflict in its line breaks', async () => {
    const id = await open('/d/win.md', 'one\r\ntwo\r\n');
    expect(store().getActive()).toMatchObject({
      content: 'one\ntwo\n',
      lineEnding: 'crlf',
      dirty: false,
    });
    store().updateContent(id, 'one\nTWO\nthree\n');
    await expect(saveTab(id)).resolves.toBe('/d/win.md');
    expect(disk.calls('write_text_file')[0]).toMatchObject({
      content: 'one\r\nTWO\r\nthree\r\n',
      expectedContent: 'one\r\ntwo\r\n',
    });
    expect(store().getActive()).toMatchObject({
      content: 'one\nTWO\nthree\n',
      diskContent: 'one\nTWO\nthree\n',
      dirty: false,
      lineEnding: 'crlf',
    });
    store().updateContent(id, 'again\n');
    await expect(saveTab(id)).resolves.toBe('/d/win.md');
    expect(disk.files.get('/d/win.md')?.content).toBe('again\r\n');
  });

  it('keeps the line breaks of untouched lines in a file whose lines end in different ways', async () => {
    const id = await open('/d/mixed.md', 'one\r\ntwo\nthree\r\n');
    expect(store().getActive()).toMatchObject({ lineEnding: 'lf', dirty: false });
    store().updateContent(id, 'one\nTWO\nthree\nfour\n');
    await expect(saveTab(id)).resolves.toBe('/d/mixed.md');
    expect(disk.files.get('/d/mixed.md')?.content).toBe('one\r\nTWO\nthree\r\nfour\r\n');
    expect(store().getActive()).toMatchObject({
      diskContent: 'one\r\nTWO\nthree\r\nfour\r\n',
      dirty: false,
    });
    // The next save compares the file with what was written: no conflict.
    store().updateContent(id, 'one\nTWO\nthree\n');
    await expect(saveTab(id)).resolves.toBe('/d/mixed.md');
    expect(disk.files.get('/d/mixed.md')?.content).toBe('one\r\nTWO\nthree\r\n');
  });

  describe('never overwrites a file changed behind the editor', () => {
    it('refuses when the pre-check finds other text, marks the tab "conflict" and keeps the edits', async () => {
      const id = await open('/d/a.md', 'base');
      store().updateContent(id, 'mine');
      disk.put('/d/a.md', 'theirs');
      await expect(saveTab(id)).resolves.toBeNull();
      expect(disk.calls('write_text_file')).toHaveLength(0);
      expect(assets.writePendingImages).not.toHaveBeenCalled();
      expect(disk.files.get('/d/a.md')?.content).toBe('theirs');
      expect(store().getActive()).toMatchObject({
        content: 'mine',
        dirty: true,
        externalStatus: 'conflict',
      });
      expect(toasts.toasts).toEqual([
        { message: message('error.externalConflict'), kind: 'error' },
      ]);
    });

    it('refuses when the file changes between the pre-check and the write', async () => {
      const id = await open('/d/a.md', 'base');
      store().updateContent(id, 'mine');
      vi.mocked(assets.writePendingImages).mockImplementationOnce(async () => {
        disk.put('/d/a.md', 'theirs');
        return written;
      });
      await expect(saveTab(id)).resolves.toBeNull();
      expect(disk.files.get('/d/a.md')?.content).toBe('theirs');
      expect(store().getActive()).toMatchObject({
        content: 'mine',
        dirty: true,
        externalStatus: 'conflict',
      });
      expect(assets.removeWrittenImages).toHaveBeenCalledWith(written);
    });

    it('marks the tab "unavailable" when the file is gone, and writes nothing', async () => {
      const id = await open('/d/a.md', 'base');
      store().updateContent(id, 'mine');
      disk.remove('/d/a.md');
      await expect(saveTab(id)).resolves.toBeNull();
      expect(disk.files.has('/d/a.md')).toBe(false);
      expect(store().getActive()).toMatchObject({ content: 'mine', externalStatus: 'unavailable' });
      expect(toasts.toasts[0].message).toBe(message('error.externalFileMissing'));
    });

    it('sees a CRLF file whose breaks another program turned into LF as unchanged text', async () => {
      const id = await open('/d/win.md', 'a\r\nb\r\n');
      disk.put('/d/win.md', 'a\nb\n');
      store().updateContent(id, 'a\nc\n');
      await expect(saveTab(id)).resolves.toBe('/d/win.md');
      expect(disk.calls('write_text_file')[0]).toMatchObject({
        content: 'a\r\nc\r\n',
        expectedContent: 'a\nb\n',
      });
    });
  });

  it('keeps the text and says why when the write fails, removing the images it wrote', async () => {
    const id = await open('/d/a.md', 'base');
    store().updateContent(id, 'mine');
    vi.mocked(assets.writePendingImages).mockResolvedValueOnce(written);
    disk.failNext('write_text_file', 'No space left on device (os error 28)');
    await expect(saveTab(id)).resolves.toBeNull();
    expect(store().getActive()).toMatchObject({
      content: 'mine',
      diskContent: 'base',
      dirty: true,
    });
    expect(store().getActive().externalStatus).toBeUndefined();
    expect(assets.removeWrittenImages).toHaveBeenCalledWith(written);
    expect(assets.releaseWrittenImages).not.toHaveBeenCalled();
    expect(toasts.toasts).toEqual([
      { message: '操作失败：No space left on device (os error 28)', kind: 'error' },
    ]);
  });

  it('writes pending images before the text and releases them after it', async () => {
    const id = await open('/d/a.md', 'base');
    store().updateContent(id, '![](.vorlane-assets/image-1.png)');
    const order: string[] = [];
    vi.mocked(assets.writePendingImages).mockImplementationOnce(async (path, text, owner) => {
      order.push(`images ${path} ${text} ${owner}; writes ${disk.calls('write_text_file').length}`);
      return written;
    });
    vi.mocked(assets.releaseWrittenImages).mockImplementationOnce(
      () => void order.push(`release; writes ${disk.calls('write_text_file').length}`),
    );
    await saveTab(id);
    expect(order).toEqual([
      `images /d/a.md ![](.vorlane-assets/image-1.png) ${id}; writes 0`,
      'release; writes 1',
    ]);
    expect(vi.mocked(assets.releaseWrittenImages).mock.calls[0][0]).toBe(written);
  });

  it('keeps a save done when removing orphaned images fails', async () => {
    const id = await open('/d/a.md', 'base');
    store().updateContent(id, 'mine');
    vi.mocked(assets.removeOrphanedAssets).mockRejectedValueOnce('Permission denied (os error 13)');
    await expect(saveTab(id)).resolves.toBe('/d/a.md');
    expect(store().getActive().dirty).toBe(false);
    expect(toasts.toasts.map((t) => t.kind)).toEqual(['error', 'success']);
  });

  it('keeps edits typed while the write was in flight as unsaved', async () => {
    const id = await open('/d/a.md', 'base');
    store().updateContent(id, 'first');
    const gate = disk.gate('write_text_file');
    const saving = saveTab(id);
    await gate.reached;
    store().updateContent(id, 'first and more');
    gate.release();
    await saving;
    expect(disk.files.get('/d/a.md')?.content).toBe('first');
    expect(store().getActive()).toMatchObject({
      content: 'first and more',
      diskContent: 'first',
      dirty: true,
    });
  });

  describe('an untitled tab', () => {
    it('asks for a path and creates the file without a conflict check', async () => {
      const id = store().newTab('draft');
      disk.saveAnswers.push('/d/new.md');
      await expect(saveTab(id)).resolves.toBe('/d/new.md');
      expect(disk.calls('plugin:dialog|save')[0]).toEqual({
        options: {
          title: '另存为',
          filters: [{ name: 'Markdown', extensions: ['md', 'markdown', 'txt'] }],
        },
      });
      expect(disk.calls('write_text_file')[0]).not.toHaveProperty('expectedContent');
      expect(disk.calls('read_text_file')).toHaveLength(0);
      expect(store().getActive()).toMatchObject({
        path: '/d/new.md',
        dirty: false,
        fileIdentity: disk.files.get('/d/new.md')?.identity,
      });
      expect(assets.removeOrphanedAssets).not.toHaveBeenCalled();
    });

    it('writes nothing when the dialog is cancelled', async () => {
      const id = store().newTab('draft');
      await expect(saveTab(id)).resolves.toBeNull();
      expect(disk.calls('write_text_file')).toHaveLength(0);
      expect(toasts.toasts).toEqual([]);
    });

    it('refuses the path of another open tab', async () => {
      await open('/d/a.md', 'a');
      const id = store().newTab('draft');
      disk.saveAnswers.push('/d/a.md');
      await expect(saveTab(id)).resolves.toBeNull();
      expect(disk.calls('write_text_file')).toHaveLength(0);
      expect(toasts.toasts).toEqual([{ message: message('tabs.pathOpen'), kind: 'error' }]);
      expect(store().getActive()).toMatchObject({ path: null, content: 'draft', dirty: true });
    });
  });

  it('returns null for an unknown tab', async () => {
    await expect(saveTab('doc-none')).resolves.toBeNull();
  });
});

describe('saveAs', () => {
  it('writes UTF-8 without a byte-order mark and without a conflict check', async () => {
    const id = await open('/d/a.md', 'text', { name: 'UTF-16BE', bom: true });
    disk.saveAnswers.push('/e/b.md');
    await expect(saveAs()).resolves.toBe('/e/b.md');
    expect(disk.calls('plugin:dialog|save')[0]).toMatchObject({
      options: { defaultPath: '/d/a.md' },
    });
    expect(disk.calls('write_text_file')).toEqual([
      { path: '/e/b.md', content: 'text', encoding: { name: 'UTF-8', bom: false } },
    ]);
    expect(store().getActive()).toMatchObject({
      id,
      path: '/e/b.md',
      encoding: { name: 'UTF-8', bom: false },
      dirty: false,
    });
    expect(toasts.toasts).toEqual([{ message: message('toast.saved'), kind: 'success' }]);
  });

  it('keeps a CRLF document in CRLF', async () => {
    await open('/d/win.md', 'a\r\nb');
    disk.saveAnswers.push('/d/copy.md');
    await saveAs();
    expect(disk.files.get('/d/copy.md')?.content).toBe('a\r\nb');
    expect(store().getActive()).toMatchObject({
      content: 'a\nb',
      diskContent: 'a\nb',
      dirty: false,
    });
  });

  it('rewrites copied image links, and only links, in the saved and the current text', async () => {
    const id = await open('/d/a.md', '![](.vorlane-assets/x.png)');
    const edited = '![](.vorlane-assets/x.png) edited; it was `.vorlane-assets/x.png`';
    store().updateContent(id, edited);
    const replacements = new Map([['.vorlane-assets/x.png', '.vorlane-assets/x%20(1).png']]);
    vi.mocked(assets.copyAssetsForNewPath).mockImplementationOnce(async (_o, _n, text) => ({
      content: assets.replaceLinks(text, replacements),
      replacements,
      rollback: vi.fn(async () => undefined),
    }));
    disk.saveAnswers.push('/e/b.md');
    await saveAs();
    expect(assets.copyAssetsForNewPath).toHaveBeenCalledWith('/d/a.md', '/e/b.md', edited);
    const rewritten = '![](.vorlane-assets/x%20(1).png) edited; it was `.vorlane-assets/x.png`';
    expect(disk.text('/e/b.md')).toBe(rewritten);
    expect(store().getActive()).toMatchObject({ content: rewritten, dirty: false });
  });

  it('undoes the asset copy and the written images when the write fails', async () => {
    await open('/d/a.md', 'text');
    const rollback = vi.fn(async () => undefined);
    vi.mocked(assets.copyAssetsForNewPath).mockResolvedValueOnce({
      content: 'text',
      replacements: new Map(),
      rollback,
    });
    vi.mocked(assets.writePendingImages).mockResolvedValueOnce(written);
    disk.failNext('write_text_file', 'Read-only file system (os error 30)');
    disk.saveAnswers.push('/ro/b.md');
    await expect(saveAs()).resolves.toBeNull();
    expect(rollback).toHaveBeenCalled();
    expect(assets.removeWrittenImages).toHaveBeenCalledWith(written);
    expect(store().getActive()).toMatchObject({
      path: '/d/a.md',
      encoding: { name: 'UTF-8', bom: false },
    });
    expect(toasts.toasts[0]).toEqual({
      message: '操作失败：Read-only file system (os error 30)',
      kind: 'error',
    });
  });

  it('refuses the path of another open tab and stops on a cancelled dialog', async () => {
    await open('/d/a.md', 'a');
    await open('/d/b.md', 'b');
    disk.saveAnswers.push('/d/a.md', null);
    await expect(saveAs()).resolves.toBeNull();
    await expect(saveAs()).resolves.toBeNull();
    expect(assets.copyAssetsForNewPath).not.toHaveBeenCalled();
    expect(toasts.toasts).toEqual([{ message: message('tabs.pathOpen'), kind: 'error' }]);
  });
});
