import { beforeEach, describe, expect, it } from 'vitest';
import { getSetting, resetSettingsForTests, setSetting } from '../../base/settings';
import {
  addRecentFile,
  clearRecentFiles,
  parseRecentFiles,
  rebaseRecentFiles,
  recentFiles,
  removeRecentInside,
  trimRecentFiles,
  useRecentFiles,
  addWorkspaceRoots,
  parseWorkspaceFolders,
  readTreeExpansion,
  removeWorkspaceRoot,
  saveTreeExpansion,
  setWorkspaceFolders,
  showWorkspaceRoots,
  storedWorkspaceFolders,
  useWorkspace,
  workspaceRoots,
} from '..';

beforeEach(() => {
  resetSettingsForTests();
  useWorkspace.setState({ roots: [], dirTick: 0 });
});

describe('stored workspace folders', () => {
  it.each([
    [
      'a JSON array: trimmed, blanks and duplicates dropped',
      '[" /a ", "", "/b", "/a", 3]',
      '/z',
      ['/a', '/b'],
    ],
    ['no value: the last folder', null, '/z', ['/z']],
    ['bad JSON: the last folder', '[oops', '/z', ['/z']],
    ['not an array: the last folder', '{"a":1}', null, []],
    ['a blank last folder counts as none', null, '  ', []],
  ])('%s', (_name, raw, last, expected) => {
    expect(parseWorkspaceFolders(raw, last)).toEqual(expected);
  });

  it('stores the list and keeps the last folder as its last element, or removes it', () => {
    setWorkspaceFolders(['/a', ' /b ', '']);
    expect(getSetting('parvex.workspaceFolders')).toBe('["/a","/b"]');
    expect(getSetting('parvex.lastFolder')).toBe('/b');
    setWorkspaceFolders([]);
    expect(getSetting('parvex.lastFolder')).toBeNull();
  });

  it('adds roots once (samePath spelling), stores and shows them', () => {
    setWorkspaceFolders(['C:\\Notes']);
    expect(addWorkspaceRoots([])).toBe(false);
    addWorkspaceRoots(['c:/notes', '/b', '/b']);
    expect(storedWorkspaceFolders()).toEqual(['C:\\Notes', '/b']);
    expect(workspaceRoots()).toEqual(['C:\\Notes', '/b']);
  });

  it('removing a root forgets its expansion and stores the rest', () => {
    showWorkspaceRoots(['/a', '/b']);
    saveTreeExpansion('/a', { rootExpanded: false, expanded: ['/a/x', '/a/x'] });
    expect(readTreeExpansion('/a')).toEqual({ rootExpanded: false, expanded: ['/a/x'] });
    removeWorkspaceRoot('/a');
    expect(workspaceRoots()).toEqual(['/b']);
    expect(storedWorkspaceFolders()).toEqual(['/b']);
    expect(readTreeExpansion('/a')).toEqual({ rootExpanded: true, expanded: [] });
  });

  it.each([
    ['bad JSON', '{'],
    ['an array', '[1]'],
    ['a root entry of the wrong shape', '{"/a": 5}'],
    ['non-string folders', '{"/a": {"expanded": [1, "/a/x", null]}}'],
  ])('tree expansion survives %s', (_name, raw) => {
    setSetting('parvex.treeExpansion', raw);
    const expansion = readTreeExpansion('/a');
    expect(expansion.rootExpanded).toBe(true);
    expect(expansion.expanded.every((path) => typeof path === 'string')).toBe(true);
  });
});

describe('recent files', () => {
  it.each([
    ['bad JSON', '[', []],
    ['not an array', '"x"', []],
    ['non-string entries dropped', '["/a.md", 1, null, "/b.md"]', ['/a.md', '/b.md']],
  ])('reads %s safely', (_name, raw, expected) => {
    expect(parseRecentFiles(raw, 12)).toEqual(expected);
  });

  it('adds newest first without duplicates, cut to the limit', () => {
    for (let i = 0; i < 14; i += 1) addRecentFile(`/d/${i}.md`);
    addRecentFile('/d/5.md');
    const list = recentFiles();
    expect(list).toHaveLength(12);
    expect(list.slice(0, 3)).toEqual(['/d/5.md', '/d/13.md', '/d/12.md']);
    expect(useRecentFiles.getState().files).toEqual(list);
  });

  it('follows a renamed folder and forgets a deleted one', () => {
    setSetting('parvex.recent', JSON.stringify(['/d/x/a.md', '/d/y.md', '/d/xa.md', '/e/a.md']));
    rebaseRecentFiles('/d/x', '/d/z');
    expect(recentFiles()).toEqual(['/d/z/a.md', '/d/y.md', '/d/xa.md', '/e/a.md']);
    removeRecentInside('/d/z');
    expect(recentFiles()).toEqual(['/d/y.md', '/d/xa.md', '/e/a.md']);
    clearRecentFiles();
    expect(getSetting('parvex.recent')).toBeNull();
    expect(useRecentFiles.getState().files).toEqual([]);
  });

  it('a lower limit cuts the stored list at once; an unreadable value is removed', () => {
    setSetting('parvex.recent', JSON.stringify(Array.from({ length: 12 }, (_, i) => `/${i}.md`)));
    trimRecentFiles(5);
    expect(JSON.parse(getSetting('parvex.recent')!)).toEqual([
      '/0.md',
      '/1.md',
      '/2.md',
      '/3.md',
      '/4.md',
    ]);
    setSetting('parvex.recent', 'nonsense');
    trimRecentFiles(5);
    expect(getSetting('parvex.recent')).toBeNull();
  });
});
