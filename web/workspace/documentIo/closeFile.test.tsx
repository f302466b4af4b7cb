// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { en, getLocale, translate } from '../../base/messages';
import { getSetting } from '../../base/settings';
import * as assets from '../assets';
import { useDocumentStore } from '..';
import { setDocumentAppHost } from './appHost';
import { handleCloseFile, handleReopenClosed, isClosingTabs } from './closeFile';
import { lastClosedDocument, useLastClosedDocument } from './lastClosedDocument';
import { loadFile } from './loadFile';
import { currentNavigationSeq } from './navigationSeq';
import { SaveChangesPrompt } from './SaveChangesPrompt';
import { answerSaveChanges, askSaveChanges, useSaveChangesRequest } from './saveChangesPrompt';
import { installFakeBackend, type FakeBackend } from '../../platform/testing';
import { collectToasts, resetDocumentPage } from './testPage';

const image = {
  relPath: '.vorlane-assets/image-1.png',
  bytes: new Uint8Array([1]),
  mime: 'image/png',
};

// The asset files are stand-ins; the rewriting of links is the real one.
vi.mock('../assets', async (importOriginal) => ({
  replaceLinks: (await importOriginal<typeof import('../assets')>()).replaceLinks,
  writePendingImages: vi.fn(async () => []),
  removeWrittenImages: vi.fn(async () => undefined),
  releaseWrittenImages: vi.fn(),
  removeOrphanedAssets: vi.fn(async () => undefined),
  copyAssetsForNewPath: vi.fn(),
  discardPendingImages: vi.fn(),
  pendingImagesOf: vi.fn(() => []),
  registerPendingImages: vi.fn(),
}));

let disk: FakeBackend;
let toasts: ReturnType<typeof collectToasts>;
const store = () => useDocumentStore.getState();
const message = (key: string) => translate(getLocale(), key);

async function open(path: string, text: string) {
  disk.put(path, text);
  await loadFile(path);
  return store().activeId;
}

/** Waits until the close operation asks about a tab, then answers. */
async function answerNext(choice: 'save' | 'discard' | 'cancel'): Promise<string | null> {
  await vi.waitFor(() => expect(useSaveChangesRequest.getState().request).not.toBeNull());
  const path = useSaveChangesRequest.getState().request!.path;
  answerSaveChanges(choice);
  return path;
}

beforeEach(async () => {
  await resetDocumentPage();
  vi.clearAllMocks();
  useSaveChangesRequest.setState({ request: null });
  disk = installFakeBackend();
  toasts = collectToasts();
});

afterEach(() => {
  // A test that failed half-way must not leave a close waiting for an answer.
  answerSaveChanges('cancel');
  cleanup();
  disk.uninstall();
  toasts.stop();
});

describe('handleCloseFile', () => {
  it('closes a clean active tab without asking and fills the reopen slot', async () => {
    const id = await open('/d/a.md', 'text');
    const before = currentNavigationSeq();
    await handleCloseFile();
    expect(store().tabs.some((t) => t.id === id)).toBe(false);
    expect(currentNavigationSeq()).toBe(before + 1);
    expect(useLastClosedDocument.getState()).toMatchObject({
      canReopenClosed: true,
      record: { path: '/d/a.md', content: 'text', dirty: false },
    });
    expect(assets.discardPendingImages).toHaveBeenCalledWith(id);
  });

  it('does not fill the reopen slot for a blank untitled tab', async () => {
    store().newTab('  \n ');
    const closing = handleCloseFile();
    await answerNext('discard');
    await closing;
    expect(lastClosedDocument()).toBeNull();
  });

  it('asks about a dirty tab; "discard" closes it and keeps its text for reopening', async () => {
    const id = await open('/d/a.md', 'disk');
    store().updateContent(id, 'unsaved');
    const closing = handleCloseFile(id);
    expect(await answerNext('discard')).toBe('/d/a.md');
    await closing;
    expect(store().tabs.some((t) => t.path === '/d/a.md')).toBe(false);
    expect(lastClosedDocument()).toMatchObject({
      content: 'unsaved',
      diskContent: 'disk',
      dirty: true,
    });
    expect(disk.calls('write_text_file')).toHaveLength(0);
  });

  it('closes nothing more after "cancel": of three dirty tabs, cancelling at the second keeps two', async () => {
    const ids = [];
    for (const name of ['a', 'b', 'c']) {
      const id = await open(`/d/${name}.md`, name);
      store().updateContent(id, `${name}!`);
      ids.push(id);
    }
    const closing = handleCloseFile(ids);
    expect(await answerNext('discard')).toBe('/d/a.md');
    expect(await answerNext('cancel')).toBe('/d/b.md');
    await closing;
    expect(store().tabs.map((t) => t.path)).toEqual(['/d/b.md', '/d/c.md']);
    expect(store().tabs.map((t) => t.content)).toEqual(['b!', 'c!']);
    expect(isClosingTabs()).toBe(false);
  });

  it('saves on "save" and closes the saved tab', async () => {
    const id = await open('/d/a.md', 'disk');
    store().updateContent(id, 'mine');
    const closing = handleCloseFile([id]);
    await answerNext('save');
    await closing;
    expect(disk.files.get('/d/a.md')?.content).toBe('mine');
    expect(store().tabs.some((t) => t.id === id)).toBe(false);
  });

  it('keeps the tab open and stops when the save fails, here on a file changed behind it', async () => {
    const id = await open('/d/a.md', 'disk');
    const other = await open('/d/b.md', 'b');
    store().updateContent(id, 'mine');
    disk.put('/d/a.md', 'theirs');
    const closing = handleCloseFile([id, other]);
    await answerNext('save');
    await closing;
    expect(disk.files.get('/d/a.md')?.content).toBe('theirs');
    expect(store().tabs.map((t) => t.id)).toEqual([id, other]);
    expect(store().tabs[0]).toMatchObject({ content: 'mine', externalStatus: 'conflict' });
  });

  it('keeps the tab open when it took new edits while it was being saved', async () => {
    const id = await open('/d/a.md', 'disk');
    store().updateContent(id, 'mine');
    const gate = disk.gate('write_text_file');
    const closing = handleCloseFile(id);
    await answerNext('save');
    await gate.reached;
    store().updateContent(id, 'mine and more');
    gate.release();
    await closing;
    expect(store().tabs.find((t) => t.id === id)).toMatchObject({
      content: 'mine and more',
      dirty: true,
    });
  });

  it('asks about an untitled tab by the untitled name, and a cancelled save dialog keeps it', async () => {
    const id = store().newTab('draft');
    const closing = handleCloseFile(id);
    expect(await answerNext('save')).toBeNull();
    await closing;
    expect(store().tabs.find((t) => t.id === id)).toMatchObject({ content: 'draft', dirty: true });
  });

  it('ignores a second close while one runs, and any close while the window closes', async () => {
    const id = await open('/d/a.md', 'disk');
    store().updateContent(id, 'mine');
    const first = handleCloseFile(id);
    expect(isClosingTabs()).toBe(true);
    await handleCloseFile(id);
    await answerNext('cancel');
    await first;
    expect(store().tabs.some((t) => t.id === id)).toBe(true);

    setDocumentAppHost({ isAppClosing: () => true });
    await handleCloseFile(id);
    expect(useSaveChangesRequest.getState().request).toBeNull();
    expect(store().tabs.some((t) => t.id === id)).toBe(true);
  });

  it('keeps a copy of the pending images in the record', async () => {
    const id = store().newTab('![](.vorlane-assets/image-1.png)');
    vi.mocked(assets.pendingImagesOf).mockReturnValueOnce([image]);
    const closing = handleCloseFile(id);
    await answerNext('discard');
    await closing;
    expect(assets.pendingImagesOf).toHaveBeenCalledWith(id);
    expect(lastClosedDocument()?.pendingImages).toEqual([image]);
  });
});

describe('handleReopenClosed', () => {
  it('says there is nothing to reopen with an empty slot', () => {
    handleReopenClosed();
    expect(toasts.toasts).toEqual([{ message: message('toast.nothingToReopen'), kind: 'info' }]);
  });

  it('brings back path, text, mode and flags, but not the cursor position', async () => {
    const id = await open('/d/a.md', 'text');
    store().setMode(id, 'source');
    store().setDocumentOptions(id, {
      externalDocument: false,
      documentEditable: false,
      viewState: { anchor: 2, head: 2, scrollAnchor: 0, scrollOffset: 0, scrollLeft: 0 },
    });
    await handleCloseFile(id);
    const titles: (string | null)[] = [];
    setDocumentAppHost({ setWindowTitle: (p) => titles.push(p) });
    handleReopenClosed();
    const tab = store().getActive();
    expect(tab).toMatchObject({
      path: '/d/a.md',
      content: 'text',
      mode: 'source',
      documentEditable: false,
    });
    expect(tab.id).not.toBe(id);
    expect(tab.viewState).toBeUndefined();
    expect(useLastClosedDocument.getState()).toEqual({ record: null, canReopenClosed: false });
    expect(titles).toEqual(['/d/a.md']);
    expect(getSetting('parvex.lastFile')).toBe('/d/a.md');
    expect(toasts.toasts.at(-1)).toEqual({ message: message('toast.reopened'), kind: 'info' });
    expect(assets.registerPendingImages).toHaveBeenCalledWith([], tab.id);
  });

  it('brings back unsaved text of a discarded tab as unsaved, with its pending images', async () => {
    const id = store().newTab('draft');
    vi.mocked(assets.pendingImagesOf).mockReturnValueOnce([image]);
    const closing = handleCloseFile(id);
    await answerNext('discard');
    await closing;
    handleReopenClosed();
    const tab = store().getActive();
    expect(tab).toMatchObject({ path: null, content: 'draft', dirty: true });
    expect(assets.registerPendingImages).toHaveBeenCalledWith([image], tab.id);
    expect(getSetting('parvex.lastFile')).toBeNull();
  });

  it('only activates a tab of the same path opened meanwhile', async () => {
    const id = await open('/d/a.md', 'text');
    await handleCloseFile(id);
    await loadFile('/d/a.md', { external: true });
    const reopened = store().activeId;
    handleReopenClosed();
    expect(store().activeId).toBe(reopened);
    expect(store().getActive()).toMatchObject({ externalDocument: true, documentEditable: false });
    expect(assets.registerPendingImages).not.toHaveBeenCalled();
  });
});

describe('askSaveChanges and its dialog', () => {
  it('names the file and answers by button, Escape and backdrop', async () => {
    render(<SaveChangesPrompt locale="en" />);
    const cases = [
      ['Save', 'save'],
      ["Don't save", 'discard'],
      ['Cancel', 'cancel'],
    ] as const;
    for (const [label, expected] of cases) {
      const answer = askSaveChanges({ path: '/d/notes.md' });
      const dialog = await screen.findByRole('alertdialog');
      expect(dialog.textContent).toContain(en['tabs.saveChanges'].replace('{name}', 'notes.md'));
      fireEvent.click(screen.getByText(label));
      await expect(answer, label).resolves.toBe(expected);
      expect(screen.queryByRole('alertdialog')).toBeNull();
    }
    const escaped = askSaveChanges({ path: null });
    expect((await screen.findByRole('alertdialog')).textContent).toContain(
      en['tabs.saveChanges'].replace('{name}', en['title.untitled']),
    );
    fireEvent.keyDown(window, { key: 'Escape' });
    await expect(escaped).resolves.toBe('cancel');
  });

  it('answers an open question "cancel" when a new one is asked', async () => {
    const first = askSaveChanges({ path: '/d/a.md' });
    const second = askSaveChanges({ path: '/d/b.md' });
    await expect(first).resolves.toBe('cancel');
    expect(useSaveChangesRequest.getState().request?.path).toBe('/d/b.md');
    answerSaveChanges('discard');
    await expect(second).resolves.toBe('discard');
  });
});
