// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { setLocale } from '../../base/messages';
import { resetSettingsForTests } from '../../base/settings';
import { discardPendingImages, pendingImageUrl, pendingImagesOf } from '../assets';
import { installFakeBackend, type FakeBackend } from '../../platform/testing';
import { useDocumentStore, createDefaultTab } from '..';
import { restoreSession } from './restoreSession';
import type { DraftDecision, SessionEntry, SessionSnapshot } from './types';

let fs: FakeBackend;
const store = () => useDocumentStore.getState();

beforeEach(() => {
  resetSettingsForTests();
  const blank = createDefaultTab('preview');
  useDocumentStore.setState({ tabs: [blank], activeId: blank.id });
  fs = installFakeBackend();
  setLocale('en');
});

afterEach(() => {
  discardPendingImages();
  fs.uninstall();
});

function entry(overrides: Partial<SessionEntry> = {}): SessionEntry {
  return {
    path: '/d/a.md',
    content: 'disk',
    diskContent: 'disk',
    dirty: false,
    mode: 'source',
    encoding: { name: 'UTF-8', bom: false },
    externalDocument: false,
    documentEditable: true,
    sampleDocument: false,
    welcomeDismissed: true,
    pendingImages: [],
    ...overrides,
  };
}

const snap = (tabs: SessionEntry[], activeIndex = 0): SessionSnapshot => ({
  version: 1,
  legacyUntitledCleaned: true,
  activeIndex,
  tabs,
});

const never = () => false;
const noQuestion = vi.fn(async (): Promise<DraftDecision> => {
  throw new Error('unexpected question');
});
const answering = (decision: DraftDecision) => vi.fn(async (_e: SessionEntry) => decision);
const tabOf = (path: string | null) => store().tabs.find((t) => t.path === path);

describe('what becomes of each entry', () => {
  it('brings back a saved document and an untitled draft with its image', async () => {
    fs.put('/d/a.md', 'disk');
    const draft = entry({
      path: null,
      content: '![](.vorlane-assets/p.png)',
      diskContent: '',
      dirty: true,
      pendingImages: [{ relPath: '.vorlane-assets/p.png', bytes: [1, 2], mime: 'image/png' }],
    });
    const result = await restoreSession(snap([entry(), draft], 1), null, never, noQuestion);
    expect(result).toEqual({ recoveredPaths: [], deferredTabs: [], unavailablePaths: [] });
    expect(store().tabs.map((t) => t.path)).toEqual(['/d/a.md', null]);
    const untitled = tabOf(null)!;
    expect(store().activeId).toBe(untitled.id);
    expect(untitled).toMatchObject({ dirty: true, welcomeDismissed: true });
    expect(pendingImagesOf(untitled.id)).toEqual([
      { relPath: '.vorlane-assets/p.png', bytes: new Uint8Array([1, 2]), mime: 'image/png' },
    ]);
    expect(pendingImageUrl('.vorlane-assets/p.png')).not.toBeNull();
  });

  it('gives a clean entry whose file changed the disk text, style and encoding without asking', async () => {
    const identity = fs.put('/d/a.md', 'new\r\ntext\r\n');
    await restoreSession(
      snap([entry({ content: 'old', diskContent: 'old' })]),
      null,
      never,
      noQuestion,
    );
    expect(tabOf('/d/a.md')).toMatchObject({
      content: 'new\ntext\n',
      diskContent: 'new\ntext\n',
      lineEnding: 'crlf',
      dirty: false,
      fileIdentity: identity,
    });
  });

  it('restores a dirty CRLF draft whose file is unchanged without asking', async () => {
    fs.put('/d/a.md', 'one\r\ntwo');
    const draft = entry({
      content: 'one\ntwo!',
      diskContent: 'one\ntwo',
      dirty: true,
      lineEnding: 'crlf',
    });
    await restoreSession(snap([draft]), null, never, noQuestion);
    expect(tabOf('/d/a.md')).toMatchObject({
      content: 'one\ntwo!',
      dirty: true,
      lineEnding: 'crlf',
    });
  });

  it.each([
    ['LF', 'saved draft', 'lf' as const],
    ['CRLF', 'saved\r\ndraft', 'crlf' as const],
  ])(
    'opens a %s draft whose file holds it as saved, without asking (its save ended after the last backup)',
    async (_style, onDisk, lineEnding) => {
      fs.put('/d/a.md', onDisk);
      const draft = entry({
        content: lineEnding === 'crlf' ? 'saved\ndraft' : 'saved draft',
        diskContent: 'before the save',
        dirty: true,
        lineEnding,
      });
      await restoreSession(snap([draft]), null, never, noQuestion);
      expect(tabOf('/d/a.md')).toMatchObject({
        content: draft.content,
        diskContent: draft.content,
        dirty: false,
        lineEnding,
      });
    },
  );

  it.each([
    ['its file changed', (f: FakeBackend) => f.put('/d/a.md', 'changed elsewhere')],
    ['its file was deleted', () => undefined],
    [
      'its file cannot be read',
      (f: FakeBackend) => {
        f.put('/d/a.md', 'disk');
        f.failNext('read_text_file', 'Permission denied (os error 13)');
      },
    ],
  ])('asks about a dirty entry when %s', async (_name, arrange) => {
    arrange(fs);
    const draft = entry({ content: 'mine', dirty: true });
    const ask = answering('discard');
    await restoreSession(snap([draft]), null, never, ask);
    expect(ask).toHaveBeenCalledWith(draft);
    expect(tabOf('/d/a.md')).toBeUndefined();
  });

  it('keeps a draft in the backup when the question is cancelled', async () => {
    fs.put('/d/a.md', 'changed elsewhere');
    const draft = entry({ content: 'mine', dirty: true });
    const result = await restoreSession(snap([draft]), null, never, answering(null));
    expect(result.deferredTabs).toEqual([draft]);
    expect(tabOf('/d/a.md')).toBeUndefined();
  });

  it('opens a recovered draft at its new path and names the path', async () => {
    fs.put('/d/a.md', 'changed elsewhere');
    const draft = entry({ content: 'mine', dirty: true });
    const recovered = entry({ path: '/e/saved.md', content: 'mine', diskContent: 'mine' });
    const result = await restoreSession(snap([draft]), null, never, answering(recovered));
    expect(result.recoveredPaths).toEqual(['/e/saved.md']);
    expect(tabOf('/e/saved.md')).toMatchObject({ content: 'mine', dirty: false });
  });

  it('asks about a dirty entry whose file is open in a tab with other text', async () => {
    fs.put('/d/a.md', 'disk');
    const open = store().openTab('/d/a.md', 'disk');
    store().updateContent(open, 'edited since the start');
    const ask = answering(null);
    await restoreSession(snap([entry({ content: 'mine', dirty: true })]), '/d/a.md', never, ask);
    expect(ask).toHaveBeenCalledTimes(1);
  });

  it('drops a clean entry whose file is gone, silently', async () => {
    const result = await restoreSession(snap([entry()]), null, never, noQuestion);
    expect(result).toEqual({ recoveredPaths: [], deferredTabs: [], unavailablePaths: [] });
    expect(store().tabs).toHaveLength(1);
  });

  it('defers a clean entry whose file cannot be read and names the path', async () => {
    fs.put('/d/a.md', 'disk');
    fs.failNext('read_text_file', 'Permission denied (os error 13)');
    const result = await restoreSession(snap([entry()]), null, never, noQuestion);
    expect(result).toEqual({
      recoveredPaths: [],
      deferredTabs: [entry()],
      unavailablePaths: ['/d/a.md'],
    });
  });

  it('follows a file renamed to the start-up path by its identity', async () => {
    fs.put('/d/renamed.md', 'disk', { identity: 'inode-7' });
    fs.put('/d/other.md', 'disk', { identity: 'inode-8' });
    const moved = entry({ fileIdentity: 'inode-7', content: 'mine', dirty: true });
    const stranger = entry({
      path: '/d/gone.md',
      fileIdentity: 'inode-8',
      content: 'x',
      dirty: true,
    });
    const ask = answering('discard');
    await restoreSession(snap([moved, stranger]), '/d/renamed.md', never, ask);
    expect(store().tabs.map((t) => [t.path, t.content, t.dirty])).toEqual([
      ['/d/renamed.md', 'mine', true],
    ]);
    expect(ask).toHaveBeenCalledTimes(1);
    expect(ask).toHaveBeenCalledWith(stranger);
  });

  it('drops untitled entries that carry an identity or came from outside', async () => {
    const odd = [
      entry({ path: null, fileIdentity: 'x', content: 'a', dirty: true }),
      entry({ path: null, externalDocument: true, content: 'b', dirty: true }),
    ];
    await restoreSession(snap(odd), null, never, noQuestion);
    expect(store().tabs).toHaveLength(1);
    expect(store().tabs[0].content).toBe('');
  });

  it('keeps the restored flags of a new tab but not of a tab already open', async () => {
    fs.put('/d/a.md', 'disk');
    fs.put('/d/b.md', 'b');
    store().openTab('/d/b.md', 'b');
    const external = entry({ externalDocument: true, documentEditable: false });
    await restoreSession(
      snap([
        external,
        entry({ path: '/d/b.md', content: 'b', diskContent: 'b', documentEditable: false }),
      ]),
      '/d/b.md',
      never,
      noQuestion,
    );
    expect(tabOf('/d/a.md')).toMatchObject({ externalDocument: true, documentEditable: false });
    expect(tabOf('/d/b.md')).toMatchObject({ documentEditable: true });
  });
});

describe('the legacy clean-up of older snapshots', () => {
  it('drops untitled copies of a file and closes open untitled copies', async () => {
    fs.put('/d/a.md', 'same text');
    const copyTab = store().newTab('same text');
    const older: SessionSnapshot = {
      version: 1,
      activeIndex: 0,
      tabs: [
        entry({ content: 'same text', diskContent: 'same text' }),
        entry({ path: null, content: 'same text', diskContent: '', dirty: true }),
        entry({ path: null, content: 'own draft', diskContent: '', dirty: true }),
      ],
    };
    await restoreSession(older, null, never, noQuestion);
    expect(store().tabs.map((t) => t.content)).toEqual(['same text', 'own draft']);
    expect(store().tabs.some((t) => t.id === copyTab)).toBe(false);
    expect(store().getActive().path).toBe('/d/a.md');
  });

  it('does nothing of the kind for a snapshot written with the flag', async () => {
    fs.put('/d/a.md', 'same text');
    const tabs = [
      entry({ content: 'same text', diskContent: 'same text' }),
      entry({ path: null, content: 'same text', diskContent: '', dirty: true }),
    ];
    await restoreSession(snap(tabs), null, never, noQuestion);
    expect(store().tabs).toHaveLength(2);
  });
});

describe('arranging the tabs', () => {
  const three = () => {
    fs.put('/d/1.md', '1');
    fs.put('/d/2.md', '2');
    fs.put('/d/3.md', '3');
    return ['/d/1.md', '/d/2.md', '/d/3.md'].map((path, i) =>
      entry({ path, content: String(i + 1), diskContent: String(i + 1) }),
    );
  };

  it("shows the snapshot's active entry in an empty window", async () => {
    await restoreSession(snap(three(), 2), null, never, noQuestion);
    expect(store().tabs.map((t) => t.path)).toEqual(['/d/1.md', '/d/2.md', '/d/3.md']);
    expect(store().getActive().path).toBe('/d/3.md');
  });

  it('shows the first restored tab when activeIndex points past the entries', async () => {
    await restoreSession(snap(three(), 7), null, never, noQuestion);
    expect(store().getActive().path).toBe('/d/1.md');
  });

  it('keeps the start-up file active and puts it at its snapshot position', async () => {
    const entries = three();
    fs.put('/d/start.md', 's');
    store().openTab('/d/start.md', 's');
    store().openTab('/d/2.md', '2');
    await restoreSession(snap(entries, 0), '/d/2.md', never, noQuestion);
    expect(store().tabs.map((t) => t.path)).toEqual([
      '/d/1.md',
      '/d/2.md',
      '/d/3.md',
      '/d/start.md',
    ]);
    expect(store().getActive().path).toBe('/d/2.md');
  });

  it('keeps what the person opened meanwhile active, blank tab included', async () => {
    const entries = three();
    const blankId = store().activeId;
    await restoreSession(snap(entries, 2), null, never, noQuestion, () => false);
    expect(store().tabs.map((t) => t.path)).toEqual(['/d/1.md', '/d/2.md', '/d/3.md', null]);
    expect(store().activeId).toBe(blankId);
  });

  it('stops without touching the tabs once cancelled', async () => {
    const entries = three();
    let cancelled = false;
    const before = store().tabs;
    fs.bridge.invoke.mockImplementationOnce(async () => {
      cancelled = true;
      return { content: '1', encoding: { name: 'UTF-8', bom: false }, fileIdentity: null };
    });
    const result = await restoreSession(snap(entries), null, () => cancelled, noQuestion);
    expect(result.deferredTabs).toEqual([]);
    expect(store().tabs).toBe(before);
  });
});
