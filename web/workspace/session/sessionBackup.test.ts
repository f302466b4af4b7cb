// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { resetSettingsForTests } from '../../base/settings';
import { addPendingImage, discardPendingImages } from '../assets';
import { installFakeBackend, type FakeBackend } from '../../platform/testing';
import { useDocumentStore, createDefaultTab, registerTabEditor } from '..';
import { stubEditor } from '../testEditor';
import { Text } from '@codemirror/state';
import { textDifference, type TextVersion } from '../../editor';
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
/** The snapshot the last write stored, reused texts filled in as the back end does. */
const lastSaved = () =>
  (saves().length ? fs.session : undefined) as SessionSnapshot | null | undefined;
/** The reused texts of a sent write that come from the stored file. */
const fromStoredFile = (sent: { reuse?: unknown[] } | undefined) =>
  (sent?.reuse ?? []).filter((text) => typeof text === 'object' && text && 'storedTab' in text);
const lastSent = () =>
  saves().at(-1)?.[1] as { snapshot: SessionSnapshot | null; reuse?: unknown[] } | undefined;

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

  it('sends a text only when it changed since the backup last written', async () => {
    const a = store().openTab('/d/a.md', 'A');
    store().updateContent(a, 'A typed');
    store().newTab('draft');
    backup = startSessionBackup(() => true);
    await backup.flush();
    expect(lastSent()?.reuse).toBeUndefined();

    store().updateContent(a, 'A typed more');
    await backup.flush();
    expect(lastSent()).toMatchObject({
      reuse: [
        { tab: 0, field: 'diskContent', storedTab: 0 },
        { tab: 1, field: 'content', storedTab: 1 },
        { tab: 1, field: 'diskContent', storedTab: 1 },
      ],
    });
    expect(lastSent()?.snapshot?.tabs[0]).toMatchObject({ content: 'A typed more' });
    expect(lastSent()?.snapshot?.tabs[0]).not.toHaveProperty('diskContent');
    expect(lastSent()?.snapshot?.tabs[1]).not.toHaveProperty('content');
    expect(lastSaved()).toEqual(buildSessionSnapshot());

    // The draft closed: the file's tab moves, its texts come from its old place.
    store().closeTab(store().tabs[1].id);
    store().activateTab(a);
    await backup.flush();
    expect(lastSaved()).toEqual(buildSessionSnapshot());
  });

  it('sends everything again when the stored file cannot serve, or after a failed write', async () => {
    store().openTab('/d/a.md', 'A');
    backup = startSessionBackup(() => true);
    await backup.flush();

    fs.session = null; // replaced behind the page's back
    store().newTab('x');
    await backup.flush();
    expect(fromStoredFile(saves().at(-2)?.[1])).not.toHaveLength(0);
    expect(lastSent()).not.toHaveProperty('reuse');
    expect(lastSaved()).toEqual(buildSessionSnapshot());

    fs.failNext('save_session_backup', 'disk full');
    store().newTab('y');
    await expect(backup.flush()).rejects.toMatchObject({ error: 'disk full' });
    fs.session = null;
    await backup.flush();
    expect(fromStoredFile(lastSent())).toHaveLength(0);
    expect(lastSaved()).toEqual(buildSessionSnapshot());
  });

  it('sends a long draft changed in one place as that change', async () => {
    const long = 'a line of a long draft\n'.repeat(10_000);
    const a = store().openTab('/d/a.md', long);
    backup = startSessionBackup(() => true);
    await backup.flush();

    store().updateContent(a, 'typed ' + long);
    await backup.flush();
    expect(lastSent()?.reuse).toEqual([
      { tab: 0, field: 'content', storedTab: 0, from: 0, to: 0, insert: 'typed ' },
      { tab: 0, field: 'diskContent', storedTab: 0 },
    ]);
    expect(lastSaved()).toEqual(buildSessionSnapshot());

    fs.session = null; // the stored text is gone: everything is sent again
    store().updateContent(a, 'typed more ' + long);
    await backup.flush();
    expect(lastSent()).not.toHaveProperty('reuse');
    expect(lastSaved()).toEqual(buildSessionSnapshot());
  });

  it("takes a long draft's change from the tab's editor, and compares the texts only when it cannot tell", async () => {
    const long = 'a line of a long draft\n'.repeat(10_000);
    const a = store().openTab('/d/a.md', long);
    // An editor holding the tab's text as a text tree, as the real one does.
    let doc = Text.of(long.split('\n'));
    let docString = long;
    let knows = true;
    const changeSince = vi.fn((version: TextVersion, text: string) => {
      if (!knows || text !== docString) return undefined;
      const { from, to, insertTo } = textDifference(version.doc, doc);
      return { from, to, insert: doc.sliceString(from, insertTo) };
    });
    registerTabEditor(
      a,
      stubEditor({
        textVersion: (text) => (text === docString ? { doc } : null),
        changeSince,
      }),
    );
    const edit = (from: number, to: number, insert: string) => {
      doc = doc.replace(from, to, Text.of(insert.split('\n')));
      docString = doc.toString();
      store().updateContent(a, docString);
    };
    backup = startSessionBackup(() => true);
    await backup.flush();

    edit(23 * 5000, 23 * 5000, 'typed\nlines ');
    await backup.flush();
    expect(changeSince).toHaveBeenCalledTimes(1);
    expect(lastSent()?.reuse).toContainEqual({
      tab: 0,
      field: 'content',
      storedTab: 0,
      from: 23 * 5000,
      to: 23 * 5000,
      insert: 'typed\nlines ',
    });
    expect(lastSaved()).toEqual(buildSessionSnapshot());

    // Typed and taken back: the same text again, reused as it is.
    edit(0, 0, 'x');
    edit(0, 1, '');
    await backup.flush();
    expect(lastSent()?.reuse).toContainEqual({ tab: 0, field: 'content', storedTab: 0 });
    expect(lastSaved()).toEqual(buildSessionSnapshot());

    // Most of the text replaced: sent whole.
    edit(10, doc.length - 10, 'short middle');
    await backup.flush();
    expect(lastSent()?.snapshot?.tabs[0].content).toBe(docString);

    // The editor cannot tell: the texts themselves are compared.
    knows = false;
    edit(docString.length, docString.length, ' end');
    await backup.flush();
    expect(lastSaved()).toEqual(buildSessionSnapshot());
  });

  it("sends a document's text once when it has no unsaved changes", async () => {
    store().openTab('/d/a.md', 'A on disk');
    backup = startSessionBackup(() => true);
    await backup.flush();
    expect(lastSent()?.reuse).toEqual([{ tab: 0, field: 'diskContent', sameAs: 'content' }]);
    expect(lastSent()?.snapshot?.tabs[0]).not.toHaveProperty('diskContent');
    expect(lastSaved()?.tabs[0]).toMatchObject({
      content: 'A on disk',
      diskContent: 'A on disk',
    });
  });

  it("takes an opened document's text from its file while the file's stamp holds", async () => {
    const stamp = () => fs.bridge.invoke('file_stamp', { path: '/d/a.md' }) as Promise<string>;
    const cases = [
      { label: 'clean', edit: undefined, fromFile: ['content'] },
      { label: 'edited', edit: 'A typed', fromFile: ['diskContent'] },
      { label: 'CRLF file', crlf: true, edit: undefined, fromFile: [] },
    ];
    for (const c of cases) {
      fs.session = null;
      fs.put('/d/a.md', c.crlf ? 'A\r\non disk\r\n' : 'A on disk');
      const blank = createDefaultTab('preview');
      useDocumentStore.setState({ tabs: [blank], activeId: blank.id });
      const file = fs.text('/d/a.md')!;
      const a = store().openTab('/d/a.md', file, undefined, null, true, await stamp());
      if (c.edit) store().updateContent(a, c.edit);
      backup = startSessionBackup(() => true);
      await backup.flush();
      backup.stop();
      const named = (lastSent()?.reuse ?? []) as { field: string; fileStamp?: string }[];
      expect(
        named.filter((text) => text.fileStamp !== undefined).map((text) => text.field),
        c.label,
      ).toEqual(c.fromFile);
      for (const field of c.fromFile) {
        expect(lastSent()?.snapshot?.tabs[0], c.label).not.toHaveProperty(field);
      }
      expect(lastSaved(), c.label).toEqual(buildSessionSnapshot());
    }
  });

  it('sends the text itself when the file changed since it was read', async () => {
    fs.put('/d/a.md', 'A on disk');
    const stamp = (await fs.bridge.invoke('file_stamp', { path: '/d/a.md' })) as string;
    store().openTab('/d/a.md', 'A on disk', undefined, null, true, stamp);
    fs.put('/d/a.md', 'changed by another program');
    backup = startSessionBackup(() => true);
    await backup.flush();
    expect(lastSent()).not.toHaveProperty('reuse.0.fileStamp');
    expect(lastSent()?.snapshot?.tabs[0]).toMatchObject({ content: 'A on disk' });
    expect(lastSaved()).toEqual(buildSessionSnapshot());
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
