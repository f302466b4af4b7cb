// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { getLocale, translate } from '../../base/messages';
import { useDocumentStore } from '..';
import { setDocumentAppHost } from './appHost';
import { loadFile } from './loadFile';
import { saveAllBeforeRestart } from './saveAllBeforeRestart';
import { installFakeBackend, type FakeBackend } from '../../platform/testing';
import { collectToasts, resetDocumentPage } from './testPage';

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

async function openDirty(path: string) {
  disk.put(path, 'disk');
  await loadFile(path);
  store().updateContent(store().activeId, `edited ${path}`);
}

beforeEach(async () => {
  await resetDocumentPage();
  disk = installFakeBackend();
  toasts = collectToasts();
});
afterEach(() => {
  disk.uninstall();
  toasts.stop();
});

describe('saveAllBeforeRestart', () => {
  it('waits for start-up, saves named tabs, leaves drafts to the backup and flushes it', async () => {
    let startupDone!: () => void;
    const flush = vi.fn(async () => undefined);
    setDocumentAppHost({
      whenStartupDone: () => new Promise<void>((r) => (startupDone = r)),
      sessionBackup: () => ({ flush }),
    });
    await openDirty('/d/a.md');
    await openDirty('/d/b.md');
    store().newTab('draft');
    const saving = saveAllBeforeRestart();
    await Promise.resolve();
    expect(disk.calls('write_text_file')).toHaveLength(0);
    startupDone();
    await expect(saving).resolves.toBe(true);
    expect(disk.calls('write_text_file').map((c) => c.path)).toEqual(['/d/a.md', '/d/b.md']);
    expect(disk.calls('plugin:dialog|save')).toHaveLength(0);
    expect(flush).toHaveBeenCalledTimes(1);
    expect(store().tabs.find((t) => t.path === null)?.dirty).toBe(true);
  });

  it('fails without a running session backup while drafts are kept by it', async () => {
    await openDirty('/d/a.md');
    await expect(saveAllBeforeRestart()).rejects.toThrow(
      translate(getLocale(), 'error.sessionBackupUnavailable'),
    );
  });

  it('saves untitled drafts through the dialog when restoreLastFile is off', async () => {
    await resetDocumentPage({ preferences: { restoreLastFile: 'off' } });
    store().newTab('draft');
    disk.saveAnswers.push('/d/draft.md');
    await expect(saveAllBeforeRestart()).resolves.toBe(true);
    expect(disk.files.get('/d/draft.md')?.content).toBe('draft');
  });

  it('stops at the first failed save and reports false', async () => {
    setDocumentAppHost({ sessionBackup: () => ({ flush: async () => undefined }) });
    await openDirty('/d/a.md');
    await openDirty('/d/b.md');
    disk.put('/d/a.md', 'changed elsewhere');
    await expect(saveAllBeforeRestart()).resolves.toBe(false);
    expect(disk.calls('write_text_file')).toHaveLength(0);
    expect(store().tabs.every((t) => t.dirty)).toBe(true);
  });
});
