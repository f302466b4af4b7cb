import { describe, expect, it } from 'vitest';
import type { DirEntry } from '../../platform';
import { movedTabUpdate } from './treeCommands';
import { filterMatches } from './treeFilter';
import { withListings } from './useTreeFolders';
import {
  depthOf,
  filteredTreeRows,
  foldersOnTheWay,
  highlightParts,
  nameStemLength,
  sameListing,
  shownEntries,
  treeRows,
} from './treeRows';

const entry = (path: string, isDir = false): DirEntry => ({
  path,
  name: path.split('/').pop()!,
  is_dir: isDir,
});

describe('tree rows', () => {
  const children = new Map<string, DirEntry[]>([
    [
      '/w',
      shownEntries([entry('/w/sub', true), entry('/w/a.md'), entry('/w/b.txt'), entry('/w/c.png')]),
    ],
    ['/w/sub', shownEntries([entry('/w/sub/d.markdown')])],
  ]);

  it('shows folders, then documents only, with expanded folders and the creation row', () => {
    const rows = treeRows({
      root: '/w',
      rootExpanded: true,
      expanded: new Set(['/w/sub']),
      children,
      creating: { parent: '/w/sub', kind: 'file' },
    });
    const shown = rows.slice(0, rows.length);
    expect(
      shown.map((row) => [row.kind, 'path' in row ? row.path : row.parent, row.depth]),
    ).toEqual([
      ['root', '/w', 0],
      ['entry', '/w/sub', 1],
      ['create', '/w/sub', 2],
      ['entry', '/w/sub/d.markdown', 2],
      ['entry', '/w/a.md', 1],
      ['entry', '/w/b.txt', 1],
    ]);
  });

  /** A listing that counts the entries read from it. */
  const countingListing = (entries: DirEntry[]) => {
    const counter = { reads: 0 };
    const listing = new Proxy(entries, {
      get(target, key, receiver) {
        if (typeof key === 'string' && /^\d+$/.test(key)) counter.reads += 1;
        return Reflect.get(target, key, receiver);
      },
    });
    return { listing, counter };
  };
  const documents = (folder: string, count: number) =>
    Array.from({ length: count }, (_, i) =>
      entry(`${folder}/file-${String(i).padStart(5, '0')}.md`),
    );

  it('a folder of 20,000 documents costs only the rows read from it', () => {
    const { listing, counter } = countingListing(documents('/w/big', 20_000));
    const rows = treeRows({
      root: '/w',
      rootExpanded: true,
      expanded: new Set(['/w/big']),
      children: new Map([
        ['/w', [entry('/w/big', true), entry('/w/z.md')]],
        ['/w/big', listing],
      ]),
      creating: null,
    });
    expect(rows.length).toBe(20_003);
    const screen = rows.slice(0, 60);
    expect(screen[2]).toMatchObject({ path: '/w/big/file-00000.md', depth: 2, parent: '/w/big' });
    expect(counter.reads).toBeLessThan(100);
    expect(rows.at(rows.length - 1)).toMatchObject({ path: '/w/z.md', depth: 1 });
  });

  it('finds each row by index and by path across expanded folders', () => {
    const listings = new Map<string, DirEntry[]>([
      ['/w', [entry('/w/a', true), entry('/w/b', true), entry('/w/c', true), entry('/w/1.md')]],
      ['/w/a', [entry('/w/a/x.md')]],
      ['/w/c', [entry('/w/c/d', true), entry('/w/c/2.md')]],
      ['/w/c/d', []],
    ]);
    const rows = treeRows({
      root: '/w',
      rootExpanded: true,
      expanded: new Set(['/w/a', '/w/c', '/w/c/d']),
      children: listings,
      creating: { parent: '/w/c/d', kind: 'folder' },
    });
    const expected = [
      '/w',
      '/w/a',
      '/w/a/x.md',
      '/w/b',
      '/w/c',
      '/w/c/d',
      'create in /w/c/d',
      '/w/c/2.md',
      '/w/1.md',
    ];
    const shown = rows.slice(-5, 100);
    expect(
      shown.map((row) => (row.kind === 'create' ? `create in ${row.parent}` : row.path)),
    ).toEqual(expected);
    for (const [index, path] of expected.entries())
      if (!path.startsWith('create')) expect(rows.indexOf(path)).toBe(index);
    expect(rows.indexOf('/w/b/nothing.md')).toBe(-1);
    expect(() => rows.at(expected.length)).toThrow(RangeError);
  });

  it('rows built again from the same listing are the same objects', () => {
    const big = documents('/w/big', 500);
    const source = {
      root: '/w',
      rootExpanded: true,
      expanded: new Set(['/w/big']),
      children: new Map([
        ['/w', [entry('/w/big', true), entry('/w/other', true)]],
        ['/w/big', big],
      ]),
      creating: null,
    };
    const before = treeRows(source).slice(1, 50);
    const after = treeRows({ ...source, expanded: new Set(['/w/big', '/w/other']) }).slice(1, 50);
    after.forEach((row, index) => expect(row).toBe(before[index]));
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

  it('puts matches listed out of order in name order, ignoring case', () => {
    const rows = filteredTreeRows('/w', ['/w/b.md', '/w/Z/x.md', '/w/A.md', '/w/c/y.md']);
    expect(rows.map((row) => ('path' in row ? row.path : ''))).toEqual([
      '/w',
      '/w/c',
      '/w/c/y.md',
      '/w/Z',
      '/w/Z/x.md',
      '/w/A.md',
      '/w/b.md',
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

describe('a listing as the tree shows it', () => {
  it('keeps folders (not the asset folder) and documents, folders first', () => {
    const listing = [
      entry('/w/.vorlane-assets', true),
      entry('/w/sub', true),
      entry('/w/a.md'),
      entry('/w/late', true),
      entry('/w/b.png'),
      entry('/w/c.TXT'),
    ];
    expect(shownEntries(listing).map((e) => e.name)).toEqual(['sub', 'late', 'a.md', 'c.TXT']);
  });

  it('a folder of documents is shown as listed, without a copy', () => {
    const listing = [
      entry('/w/sub', true),
      ...Array.from({ length: 3 }, (_, i) => entry(`/w/${i}.md`)),
    ];
    expect(shownEntries(listing)).toBe(listing);
  });

  it('tells an unchanged listing from a changed one', () => {
    const listing = [entry('/w/sub', true), entry('/w/a.md')];
    expect(
      sameListing(
        listing,
        listing.map((e) => ({ ...e })),
      ),
    ).toBe(true);
    expect(sameListing(listing, [entry('/w/sub', true), entry('/w/b.md')])).toBe(false);
    expect(sameListing(listing, [entry('/w/sub'), entry('/w/a.md')])).toBe(false);
    expect(sameListing(listing, listing.slice(1))).toBe(false);
  });
});

describe('listings put in the tree', () => {
  it('an unchanged refresh keeps the map and its listings; a changed listing replaces its own', () => {
    const root = [entry('/w/sub', true), entry('/w/a.md')];
    const sub = [entry('/w/sub/b.md')];
    const map = new Map([
      ['/w', root],
      ['/w/sub', sub],
    ]);
    const copy = (entries: DirEntry[]) => entries.map((e) => ({ ...e }));
    expect(
      withListings(map, [
        ['/w', copy(root)],
        ['/w/sub', copy(sub)],
      ]),
    ).toBe(map);
    const grown = [...copy(sub), entry('/w/sub/c.md')];
    const next = withListings(map, [
      ['/w', copy(root)],
      ['/w/sub', grown],
    ]);
    expect(next).not.toBe(map);
    expect(next.get('/w')).toBe(root);
    expect(next.get('/w/sub')).toBe(grown);
    expect(withListings(map, [['/w/new', []]]).get('/w/new')).toEqual([]);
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
