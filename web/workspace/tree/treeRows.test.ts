import { describe, expect, it } from 'vitest';
import type { DirEntry } from '../../platform';
import { movedTabUpdate } from './treeCommands';
import {
  depthOf,
  filteredTreeRows,
  filterMatches,
  foldersOnTheWay,
  highlightParts,
  nameStemLength,
  treeRows,
} from './treeRows';

const entry = (path: string, isDir = false): DirEntry => ({
  path,
  name: path.split('/').pop()!,
  is_dir: isDir,
});

describe('tree rows', () => {
  const children = new Map<string, DirEntry[]>([
    ['/w', [entry('/w/sub', true), entry('/w/a.md'), entry('/w/b.txt'), entry('/w/c.png')]],
    ['/w/sub', [entry('/w/sub/d.markdown')]],
  ]);

  it('shows folders, then documents only, with expanded folders and the creation row', () => {
    const rows = treeRows({
      root: '/w',
      rootExpanded: true,
      expanded: new Set(['/w/sub']),
      children,
      creating: { parent: '/w/sub', kind: 'file' },
    });
    expect(rows.map((row) => [row.kind, 'path' in row ? row.path : row.parent, row.depth])).toEqual(
      [
        ['root', '/w', 0],
        ['entry', '/w/sub', 1],
        ['create', '/w/sub', 2],
        ['entry', '/w/sub/d.markdown', 2],
        ['entry', '/w/a.md', 1],
        ['entry', '/w/b.txt', 1],
      ],
    );
  });

  it('a collapsed root shows only itself', () => {
    const rows = treeRows({
      root: '/w',
      rootExpanded: false,
      expanded: new Set(),
      children,
      creating: null,
    });
    expect(rows).toHaveLength(1);
  });

  it('the filter keeps matching paths with the folders on the way, folders first', () => {
    const files = ['/w/z.md', '/w/deep/er/note.md', '/w/notes.md', '/v/note.md'];
    const matches = filterMatches('/w', files, ' NOTE ');
    expect(matches).toEqual(['/w/deep/er/note.md', '/w/notes.md']);
    const rows = filteredTreeRows('/w', matches);
    expect(rows.map((row) => ('path' in row ? row.path : ''))).toEqual([
      '/w',
      '/w/deep',
      '/w/deep/er',
      '/w/deep/er/note.md',
      '/w/notes.md',
    ]);
  });

  it('highlights on the original characters when lower-casing grows a character', () => {
    // "İ" lower-cases to two code units; offsets in the lower-cased name would be off by two.
    expect(highlightParts('İİ Note', 'note')).toEqual([
      { text: 'İİ ', mark: false },
      { text: 'Note', mark: true },
    ]);
    expect(highlightParts('xİy', 'i̇')).toEqual([
      { text: 'x', mark: false },
      { text: 'İ', mark: true },
      { text: 'y', mark: false },
    ]);
    expect(highlightParts('a.md', '  ')).toEqual([{ text: 'a.md', mark: false }]);
  });

  it.each([
    ['Untitled.md', 8],
    ['.hidden', 7],
    ['New Folder', 10],
    ['a.b.c', 3],
  ])('selects the stem of %s', (name, length) => {
    expect(nameStemLength(name)).toBe(length);
  });

  it('finds the folders on the way and the depth of a path', () => {
    expect(foldersOnTheWay('/w', '/w/a/b/c.md')).toEqual(['/w/a', '/w/a/b']);
    expect(foldersOnTheWay('/w', '/x/c.md')).toEqual([]);
    expect(depthOf('/w', '/w/a/b')).toBe(2);
    expect(depthOf('/w', '/elsewhere')).toBe(1);
  });
});

describe('an open tab of a moved document', () => {
  const replacements = new Map([
    [
      '.vorlane-assets/p.png',
      '.vorlane-assets/p%20(1).png'.replace('(', '%28').replace(')', '%29'),
    ],
  ]);
  const disk = '![](.vorlane-assets/p%20%281%29.png)\r\n';

  it('a clean tab takes the new file text', () => {
    const update = movedTabUpdate(
      { content: 'old', dirty: false, lineEnding: 'lf' },
      disk,
      replacements,
    );
    expect(update.reload).toBe(true);
  });

  it('a dirty tab keeps its text with the same link rewrites and the new file as its baseline', () => {
    const update = movedTabUpdate(
      { content: 'mine ![](.vorlane-assets/p.png)', dirty: true, lineEnding: 'crlf' },
      disk,
      replacements,
    );
    expect(update).toEqual({
      content: 'mine ![](.vorlane-assets/p%20%281%29.png)',
      diskContent: '![](.vorlane-assets/p%20%281%29.png)\n',
      reload: false,
    });
  });
});
