import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { resetSettingsForTests } from '../../base/settings';
import { addPendingImage, discardPendingImages } from '../assets';
import { installFakeBackend, type FakeBackend } from '../../platform/testing/fakeBackend';
import { useDocumentStore } from '../documentStore';
import { createDefaultTab } from '../documentTab';
import { registerTabEditor } from '../tabEditors';
import { stubEditor } from '../testEditor';
import { buildSessionSnapshot } from './buildSnapshot';
import { startSessionBackup, type SessionBackupController } from './sessionBackup';
import type { SessionEntry, SessionSnapshot } from './types';

let fs: FakeBackend;
let backup: SessionBackupController | null = null;
const store = () => useDocumentStore.getState();

beforeEach(() => {
  resetSettingsForTests();
  const blank = createDefaultTab('preview');
  useDocumentStore.setState({ tabs: [blank], activeId: blank.id });
  fs = installFakeBackend();
});

afterEach(() => {
  backup?.stop();
  backup = null;
  vi.useRealTimers();
  discardPendingImages();
  fs.uninstall();
});

const saves = () =>
  fs.bridge.invoke.mock.calls.filter(([command]) => command === 'save_session_backup');
const lastSaved = () => saves().at(-1)?.[1]?.snapshot as SessionSnapshot | null | undefined;

function deferred(path: string, dirty: boolean): SessionEntry {
  return {
    path,
    content: 'draft',
    diskContent: 'disk',
    dirty,
    mode: 'source',
    encoding: { name: 'UTF-8', bom: false },
    externalDocument: false,
    documentEditable: true,
    sampleDocument: false,
    welcomeDismissed: true,
    pendingImages: [],
  };
}

describe('buildSessionSnapshot', () => {
  it('keeps every tab but blank ones and the sample, with images, styles and live view states', () => {
    const saved = store().openTab(
      '/d/a.md',
      'one\r\ntwo\r\n',
      { name: 'UTF-16LE', bom: true },
      'id-a',
    );
    const sample = store().newTab('# Sample');
    store().setDocumentOptions(sample, { sampleDocument: true });
    const draft = store().newTab('![](.vorlane-assets/p.png)');
    addPendingImage('.vorlane-assets/p.png', new Uint8Array([1, 2]), 'image/png', draft);
    registerTabEditor(
      saved,
      stubEditor({
        getViewState: () => ({
          anchor: 3,
          head: 4,
          scrollAnchor: 0,
          scrollOffset: 5,
          scrollLeft: 0,
        }),
      }),
    );
    store().activateTab(draft);

    const snapshot = buildSessionSnapshot([deferred('/x.md', true)]);
    expect(snapshot.version).toBe(1);
    expect(snapshot.legacyUntitledCleaned).toBe(true);
    expect(snapshot.activeIndex).toBe(1);
    expect(snapshot.tabs.map((t) => t.path)).toEqual(['/d/a.md', null, '/x.md']);
    expect(snapshot.tabs[0]).toMatchObject({
      content: 'one\ntwo\n',
      lineEnding: 'crlf',
      encoding: { name: 'UTF-16LE', bom: true },
      fileIdentity: 'id-a',
      viewState: { anchor: 3, head: 4 },
      pendingImages: [],
    });
    expect(snapshot.tabs[1]).toMatchObject({
      dirty: true,
      pendingImages: [{ relPath: '.vorlane-assets/p.png', bytes: [1, 2], mime: 'image/png' }],
    });
    expect(snapshot.tabs[1]).not.toHaveProperty('fileIdentity');
    expect(JSON.parse(JSON.stringify(snapshot))).toEqual(snapshot);
  });

  it('gives index 0 when the active tab is not saved', () => {
    store().openTab('/d/a.md', 'a');
    const sample = store().newTab('s');
    store().setDocumentOptions(sample, { sampleDocument: true });
    expect(buildSessionSnapshot().activeIndex).toBe(0);
  });
});

describe('startSessionBackup', () => {
  it('writes 700 ms after start and after the last change of the tabs, not on view-state changes', async () => {
    vi.useFakeTimers();
    backup = startSessionBackup(() => true);
    await vi.advanceTimersByTimeAsync(699);
    expect(saves()).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(saves()).toHaveLength(1);

    const id = store().openTab('/d/a.md', 'a');
    await vi.advanceTimersByTimeAsync(500);
    store().updateContent(id, 'ab');
    await vi.advanceTimersByTimeAsync(500);
    expect(saves()).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(200);
    expect(saves()).toHaveLength(2);
    expect(lastSaved()?.tabs[0].content).toBe('ab');

    useDocumentStore.setState({ focusMode: true });
    registerTabEditor(id, stubEditor());
    await vi.advanceTimersByTimeAsync(2000);
    expect(saves()).toHaveLength(2);
  });

  it('logs a failed write and keeps writing after it', async () => {
    vi.useFakeTimers();
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    fs.failNext('save_session_backup', 'disk full');
    backup = startSessionBackup(() => true);
    await vi.advanceTimersByTimeAsync(700);
    expect(errors).toHaveBeenCalledWith(
      'Session backup failed',
      expect.objectContaining({ error: 'disk full' }),
    );
    store().newTab('x');
    await vi.advanceTimersByTimeAsync(700);
    expect(lastSaved()?.tabs).toHaveLength(1);
    errors.mockRestore();
  });

  it('stores null when switched off, or only the drafts kept at the last restore', async () => {
    let enabled = true;
    const extra = [deferred('/kept.md', true), deferred('/unreadable.md', false)];
    backup = startSessionBackup(
      () => enabled,
      () => extra,
    );
    store().newTab('draft');
    await backup.flush();
    expect(lastSaved()?.tabs.map((t) => t.path)).toEqual([null, '/kept.md', '/unreadable.md']);

    enabled = false;
    await backup.flush();
    expect(lastSaved()?.tabs.map((t) => t.path)).toEqual(['/kept.md']);

    extra.splice(0, 1);
    await backup.flush();
    expect(lastSaved()).toBeNull();
  });

  it('flushes until the tabs stay unchanged during a write, and rejects when the write fails', async () => {
    backup = startSessionBackup(() => true);
    let changed = false;
    fs.bridge.invoke.mockImplementationOnce(async () => {
      if (!changed) {
        changed = true;
        store().newTab('typed while writing');
      }
      return null;
    });
    await backup.flush();
    expect(saves()).toHaveLength(2);
    expect(lastSaved()?.tabs.map((t) => t.content)).toEqual(['typed while writing']);

    fs.failNext('save_session_backup', 'disk full');
    await expect(backup.flush()).rejects.toMatchObject({ error: 'disk full' });
  });

  it('writes nothing on its own after stop', async () => {
    vi.useFakeTimers();
    backup = startSessionBackup(() => true);
    backup.stop();
    store().newTab('x');
    await vi.advanceTimersByTimeAsync(5000);
    expect(saves()).toHaveLength(0);
  });
});
