import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { getSetting, setSetting } from '../../base/settings';
import { rebaseRecentFiles, refreshWorkspaceTree, useDocumentStore } from '..';
import { documentFolderOf, planDocumentFolder, rootCovers } from './documentFolder';
import { renameOpenDocument } from './renameOpenDocument';
import { resetDocumentPage } from './testPage';

vi.mock('../recentFiles', () => ({
  addRecentFile: vi.fn(),
  removeRecentFile: vi.fn(),
  rebaseRecentFiles: vi.fn(),
}));
vi.mock('../workspaceFolders', () => ({
  workspaceRoots: vi.fn(() => []),
  storedWorkspaceFolders: vi.fn(() => []),
  showWorkspaceRoots: vi.fn(),
  setWorkspaceFolders: vi.fn(),
  refreshWorkspaceTree: vi.fn(),
}));

const store = () => useDocumentStore.getState();

beforeEach(async () => {
  await resetDocumentPage();
  vi.clearAllMocks();
});
afterEach(() => vi.clearAllMocks());

describe('document folders', () => {
  it.each([
    ['/home/u/notes/a.md', '/home/u/notes'],
    ['/a.md', '/'],
    ['C:\\a.md', 'C:\\'],
    ['C:\\Docs\\a.md', 'C:\\Docs'],
    ['/home/u/back\\slash.md', '/home/u'],
    ['a.md', null],
  ])('the folder of %s is %s', (path, folder) => {
    expect(documentFolderOf(path)).toBe(folder);
  });

  it.each([
    ['/home/u', '/home/u/notes', true],
    ['/home/u/', '/home/u', true],
    ['/home/u', '/home/user', false],
    ['/home/U', '/home/u/x', false],
    ['/', '/home', true],
    ['c:\\docs\\', 'C:\\Docs\\sub', true],
    ['C:\\', 'c:\\x', true],
  ])('root %s covers %s: %s', (root, folder, covers) => {
    expect(rootCovers(root, folder)).toBe(covers);
  });

  it.each([
    ['a .txt file', '/w/n/a.txt', ['/x'], [], true, null],
    ['a folder under a shown root', '/w/n/a.md', ['/w'], [], true, null],
    [
      'a stored folder that covers it',
      '/w/n/a.MD',
      ['/x'],
      ['/x', '/w'],
      true,
      { show: ['/x', '/w'] },
    ],
    [
      'a stored folder, roots shown as they are',
      '/w/n/a.md',
      ['/x'],
      ['/w'],
      false,
      { show: ['/x', '/w'] },
    ],
    [
      'a new folder',
      '/w/n/a.markdown',
      ['/x'],
      ['/y'],
      true,
      { show: ['/y', '/w/n'], store: ['/y', '/w/n'] },
    ],
  ])('plans %s', (_name, path, roots, stored, restoreLastFolder, plan) => {
    expect(planDocumentFolder(path, roots, stored, restoreLastFolder)).toEqual(plan);
  });
});

describe('renameOpenDocument', () => {
  it('moves the tab, the recent entries and the last file, and refreshes the tree', () => {
    const id = store().openTab('/d/a.md', 'x');
    setSetting('parvex.lastFile', '/d/a.md');
    expect(renameOpenDocument(id, '/d/a.md', '/d/b.md')).toBe(true);
    expect(store().getActive().path).toBe('/d/b.md');
    expect(getSetting('parvex.lastFile')).toBe('/d/b.md');
    expect(rebaseRecentFiles).toHaveBeenCalledWith('/d/a.md', '/d/b.md');
    expect(refreshWorkspaceTree).toHaveBeenCalled();
  });

  it('clears "unavailable" but keeps "conflict"', () => {
    const a = store().openTab('/d/a.md', 'x');
    const b = store().openTab('/d/b.md', 'y');
    store().setExternalStatus(a, 'unavailable');
    store().setExternalStatus(b, 'conflict');
    renameOpenDocument(a, '/d/a.md', '/d/a2.md');
    renameOpenDocument(b, '/d/b.md', '/d/b2.md');
    expect(store().tabs.map((t) => t.externalStatus)).toEqual([undefined, 'conflict']);
  });

  it.each([
    ['the tab holds another path', '/d/A.md', '/d/c.md'],
    ['another tab has the new path', '/d/a.md', '/d/b.md'],
    ['the tab does not exist', '/d/a.md', '/d/c.md'],
  ])('refuses when %s', (name, oldPath, newPath) => {
    const a = store().openTab('/d/a.md', 'x');
    store().openTab('/d/b.md', 'y');
    const id = name === 'the tab does not exist' ? 'doc-none' : a;
    expect(renameOpenDocument(id, oldPath, newPath)).toBe(false);
    expect(store().tabs.map((t) => t.path)).toEqual(['/d/a.md', '/d/b.md']);
    expect(rebaseRecentFiles).not.toHaveBeenCalled();
  });
});
