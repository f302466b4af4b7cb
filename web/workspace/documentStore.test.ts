import { beforeEach, describe, expect, it } from 'vitest';
import { resetSettingsForTests } from '../base/settings';
import { useDocumentStore } from './documentStore';
import { createDefaultTab, isBlankTab } from './documentTab';
import { registerTabEditor } from './tabEditors';
import { stubEditor } from './testEditor';

const store = () => useDocumentStore.getState();

function resetStore(): void {
  const blank = createDefaultTab('preview');
  useDocumentStore.setState({
    tabs: [blank],
    activeId: blank.id,
    focusMode: false,
    typewriterMode: false,
  });
}

beforeEach(() => {
  resetSettingsForTests();
  resetStore();
});

describe('adding tabs', () => {
  it('replaces the blank welcome tab when a document opens', () => {
    const id = store().openTab('/d/a.md', 'text');
    expect(store().tabs.map((t) => t.id)).toEqual([id]);
    expect(store().activeId).toBe(id);
    expect(store().tabs[0]).toMatchObject({
      content: 'text',
      diskContent: 'text',
      dirty: false,
      welcomeDismissed: true,
    });
  });

  it('keeps the blank tab and appends the document when opened without activation', () => {
    const blankId = store().activeId;
    const id = store().openTab('/d/a.md', 'text', undefined, null, false);
    expect(store().tabs.map((t) => t.id)).toEqual([blankId, id]);
    expect(store().activeId).toBe(blankId);
  });

  it('activates the open tab of the same file and keeps its unsaved text', () => {
    const id = store().openTab('C:\\Docs\\A.md', 'disk');
    store().updateContent(id, 'edited');
    store().newTab();
    expect(store().openTab('c:/docs/a.md', 'other disk text')).toBe(id);
    expect(store().activeId).toBe(id);
    expect(store().tabs.find((t) => t.id === id)?.content).toBe('edited');
    expect(store().tabs).toHaveLength(2);
  });

  it('opens two POSIX paths that differ only in case as two documents', () => {
    const a = store().openTab('/home/a.md', 'a');
    const b = store().openTab('/home/A.md', 'b');
    expect(a).not.toBe(b);
    expect(store().tabs).toHaveLength(2);
  });

  it('makes newTab dirty only when it starts with text, and never blank', () => {
    const clean = store().newTab();
    const dirty = store().newTab('# draft');
    const tabs = store().tabs;
    expect(tabs.find((t) => t.id === clean)).toMatchObject({
      dirty: false,
      welcomeDismissed: true,
    });
    expect(isBlankTab(tabs.find((t) => t.id === clean)!)).toBe(false);
    expect(tabs.find((t) => t.id === dirty)?.dirty).toBe(true);
  });

  it('gives new tabs the default editor mode preference', async () => {
    resetSettingsForTests({ preferences: { defaultEditorMode: 'source' } });
    const id = store().newTab();
    expect(store().tabs.find((t) => t.id === id)?.mode).toBe('source');
    resetSettingsForTests({ preferences: { defaultEditorMode: 'weird' } });
    const other = store().openTab('/x.md', '');
    expect(store().tabs.find((t) => t.id === other)?.mode).toBe('preview');
  });

  it('keeps its own copy of the encoding with only name and bom', () => {
    const encoding = { name: 'GBK', bom: false, extra: 1 } as { name: string; bom: boolean };
    const id = store().openTab('/g.md', 'x', encoding);
    const kept = store().tabs.find((t) => t.id === id)!.encoding;
    expect(kept).toEqual({ name: 'GBK', bom: false });
    expect(kept).not.toBe(encoding);
  });
});

describe('closing and activating tabs', () => {
  it('leaves one fresh active blank tab after closing the only tab', () => {
    const only = store().activeId;
    store().closeTab(only);
    expect(store().tabs).toHaveLength(1);
    expect(store().tabs[0].id).not.toBe(only);
    expect(isBlankTab(store().tabs[0])).toBe(true);
    expect(store().activeId).toBe(store().tabs[0].id);
  });

  it('activates the right neighbour when the active middle tab closes, the new last when the last closes', () => {
    const a = store().openTab('/a.md', '');
    const b = store().openTab('/b.md', '');
    const c = store().openTab('/c.md', '');
    store().activateTab(b);
    store().closeTab(b);
    expect(store().activeId).toBe(c);
    store().closeTab(c);
    expect(store().activeId).toBe(a);
  });

  it('keeps the active tab when another one closes and ignores unknown ids', () => {
    const a = store().openTab('/a.md', '');
    const b = store().openTab('/b.md', '');
    store().closeTab(a);
    expect(store().activeId).toBe(b);
    const before = store().tabs;
    store().closeTab('nope');
    store().activateTab('nope');
    expect(store().tabs).toBe(before);
    expect(store().activeId).toBe(b);
  });

  it('answers the first tab as active when the active id names no tab', () => {
    const a = store().openTab('/a.md', '');
    useDocumentStore.setState({ activeId: '' });
    expect(store().getActive().id).toBe(a);
  });
});

describe('document text and saving', () => {
  it('tracks dirtiness against the disk text', () => {
    const id = store().openTab('/a.md', 'abc');
    store().updateContent(id, 'abcd');
    expect(store().tabs[0].dirty).toBe(true);
    store().updateContent(id, 'abc');
    expect(store().tabs[0].dirty).toBe(false);
  });

  it('keeps, clears or replaces the file identity on markSaved', () => {
    const id = store().openTab('/a.md', 'abc', undefined, 'id-1');
    store().markSaved(id);
    expect(store().tabs[0].fileIdentity).toBe('id-1');
    store().markSaved(id, undefined, undefined, undefined, 'id-2');
    expect(store().tabs[0].fileIdentity).toBe('id-2');
    store().markSaved(id, undefined, undefined, undefined, null);
    expect(store().tabs[0].fileIdentity).toBeNull();
  });

  it('markSaved takes the saved text as baseline and clears the external status', () => {
    const id = store().newTab('draft');
    store().setExternalStatus(id, 'conflict');
    store().updateContent(id, 'draft 2');
    store().markSaved(id, '/new.md', 'draft', { name: 'UTF-16LE', bom: true });
    const tab = store().tabs.find((t) => t.id === id)!;
    expect(tab).toMatchObject({ path: '/new.md', diskContent: 'draft', dirty: true });
    expect(tab.encoding).toEqual({ name: 'UTF-16LE', bom: true });
    expect(tab.externalStatus).toBeUndefined();
  });

  it('setExternalStatus leaves an equal status untouched and setPath clears only "unavailable"', () => {
    const id = store().openTab('/a.md', '');
    store().setExternalStatus(id, 'unavailable');
    const tabs = store().tabs;
    store().setExternalStatus(id, 'unavailable');
    expect(store().tabs).toBe(tabs);
    store().setPath(id, '/b.md');
    expect(store().tabs[0].externalStatus).toBeUndefined();
    store().setExternalStatus(id, 'conflict');
    store().setPath(id, '/c.md');
    expect(store().tabs[0].externalStatus).toBe('conflict');
  });

  it('reloads from disk with a new revision and the view state carried over', () => {
    const id = store().openTab('/a.md', 'hello world');
    const unregister = registerTabEditor(
      id,
      stubEditor({
        getViewState: () => ({
          anchor: 8,
          head: 8,
          scrollAnchor: 0,
          scrollOffset: 0,
          scrollLeft: 0,
        }),
      }),
    );
    store().updateContent(id, 'hello world');
    store().setExternalStatus(id, 'conflict');
    store().loadFromDisk(id, '/a.md', 'hello brave world');
    unregister();
    const tab = store().tabs[0];
    expect(tab).toMatchObject({
      revision: 1,
      content: 'hello brave world',
      dirty: false,
      fileIdentity: null,
    });
    expect(tab.viewState?.anchor).toBe(14);
    expect(tab.externalStatus).toBeUndefined();
  });

  it('restores a snapshot entry as a new tab, or activates the open tab of its path', () => {
    const entry = {
      path: '/r.md',
      content: 'edited',
      diskContent: 'disk',
      dirty: true,
      mode: 'source' as const,
      encoding: { name: 'UTF-8', bom: true },
      viewState: { anchor: 1, head: 2, scrollAnchor: 0, scrollOffset: 0, scrollLeft: 0 },
    };
    const id = store().restoreTab(entry);
    expect(store().tabs.map((t) => t.id)).toEqual([id]);
    expect(store().tabs[0]).toMatchObject({
      ...entry,
      revision: 0,
      welcomeDismissed: true,
      lineEnding: 'lf',
    });
    store().newTab();
    expect(store().restoreTab({ ...entry, content: 'other' })).toBe(id);
    expect(store().activeId).toBe(id);
    expect(store().tabs.find((t) => t.id === id)?.content).toBe('edited');
  });
});

describe('line-ending style on the tab', () => {
  it('opens a CRLF document clean, in LF form, remembering its style', () => {
    const id = store().openTab('/w.md', 'a\r\nb\r\n');
    const tab = store().tabs.find((t) => t.id === id)!;
    expect(tab).toMatchObject({
      content: 'a\nb\n',
      diskContent: 'a\nb\n',
      lineEnding: 'crlf',
      dirty: false,
    });
    // The editor reports its LF text back: the tab stays clean.
    store().updateContent(id, 'a\nb\n');
    expect(store().tabs[0].dirty).toBe(false);
  });

  it('keeps mixed line breaks as read and marks the style LF', () => {
    const id = store().openTab('/m.md', 'a\r\nb\n');
    expect(store().tabs.find((t) => t.id === id)).toMatchObject({
      content: 'a\r\nb\n',
      lineEnding: 'lf',
    });
  });

  it('keeps the style through a save and follows the file on reload', () => {
    const id = store().openTab('/w.md', 'a\r\nb');
    store().updateContent(id, 'a\nb!');
    store().markSaved(id);
    expect(store().tabs[0]).toMatchObject({
      diskContent: 'a\nb!',
      lineEnding: 'crlf',
      dirty: false,
    });
    store().loadFromDisk(id, '/w.md', 'x\ny');
    expect(store().tabs[0]).toMatchObject({ content: 'x\ny', lineEnding: 'lf' });
  });

  it('restores the style from a snapshot entry, LF when the entry has none', () => {
    const base = {
      content: 'a\nb',
      diskContent: 'a\nb',
      dirty: false,
      mode: 'preview' as const,
      encoding: { name: 'UTF-8', bom: false },
    };
    const crlf = store().restoreTab({ ...base, path: '/c.md', lineEnding: 'crlf' });
    const old = store().restoreTab({ ...base, path: '/o.md' });
    expect(store().tabs.find((t) => t.id === crlf)?.lineEnding).toBe('crlf');
    expect(store().tabs.find((t) => t.id === old)?.lineEnding).toBe('lf');
  });
});

describe('writing modes', () => {
  it('toggles focus and typewriter mode', () => {
    store().toggleFocusMode();
    store().toggleTypewriterMode();
    store().toggleTypewriterMode();
    expect(store().focusMode).toBe(true);
    expect(store().typewriterMode).toBe(false);
  });
});
