// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { resetSettingsForTests } from '../../base/settings';
import { installFakeBackend, type FakeBackend } from '../../platform/testing';
import {
  replaceAllMatches,
  replaceOneMatch,
  searchDocument,
  type DocumentSearchRequest,
} from './documentSearch';
import { rankQuickOpen } from './QuickOpenDialog';
import { pageLabel, pageOffsetOf, snippetOf } from './snippet';
import {
  buildWorkspaceFileList,
  clearWorkspaceFileCache,
  listWorkspaceFiles,
  workspaceFileCacheMs,
} from './workspaceFiles';
import {
  batchMatches,
  fillLineTexts,
  hasSearchScope,
  quickOpenScore,
  searchWorkspace,
  WorkspaceResults,
  type LineCache,
  type WorkspaceMatch,
} from './workspaceSearch';

const request = (
  text: string,
  query: string,
  regex = false,
  matchCase = false,
): DocumentSearchRequest => ({
  text,
  query,
  regex,
  matchCase,
});

describe('the find worker', () => {
  it.each([
    ['an empty query', request('abc', ''), []],
    ['a pattern that does not compile', request('abc', '(', true), []],
    [
      'plain text with special characters, ignoring case',
      request('A.b a.B axb', 'a.b'),
      [
        [0, 3],
        [4, 7],
      ],
    ],
    ['match case', request('Ab ab', 'ab', false, true), [[3, 5]]],
    [
      'anchors hold per line',
      request('a\nba\na', '^a', true),
      [
        [0, 1],
        [5, 6],
      ],
    ],
    [
      '"$" per line',
      request('ab\nab', 'b$', true),
      [
        [1, 2],
        [4, 5],
      ],
    ],
    ['no match crosses a line feed', request('a\nb', 'a\\sb', true), []],
    [
      'an empty match once per position',
      request('ab\n', 'x*', true),
      [
        [0, 0],
        [1, 1],
        [2, 2],
        [3, 3],
      ],
    ],
  ])('%s', (_name, req, expected) => {
    expect(searchDocument(req).map((m) => [m.from, m.to])).toEqual(expected);
  });

  it('reports lines and offsets within them', () => {
    expect(searchDocument(request('x\n  foo', 'foo'))).toEqual([
      { from: 4, to: 7, line: 2, lineStart: 2, lineEnd: 5 },
    ]);
  });
});

describe('replacing', () => {
  it('replace all inserts "$1" literally', () => {
    const req = request('a1 a2', 'a(\\d)', true);
    expect(replaceAllMatches(req, req.text, searchDocument(req), '$1')).toBe('$1 $1');
  });

  it('replace all over "^a" in "a\\na" replaces both line starts', () => {
    const req = request('a\na', '^a', true);
    expect(replaceAllMatches(req, req.text, searchDocument(req), 'b')).toBe('b\nb');
  });

  it('a stale answer (the text changed since) does nothing', () => {
    const req = request('aa', 'a');
    const matches = searchDocument(req);
    expect(replaceAllMatches(req, 'aaa', matches, 'b')).toBeNull();
    expect(replaceOneMatch(req, 'aaa', matches[0], 'b')).toBeNull();
    expect(replaceOneMatch(req, 'aa', matches[1], '$&')).toBe('a$&');
  });
});

describe('snippets and pages', () => {
  it.each([
    [
      'short parts stay whole',
      'say hello there',
      4,
      9,
      { before: 'say ', match: 'hello', after: ' there' },
    ],
    [
      'long parts are cut',
      'b'.repeat(45) + 'X' + 'a'.repeat(70),
      45,
      46,
      { before: '…' + 'b'.repeat(40), match: 'X', after: 'a'.repeat(60) + '…' },
    ],
  ])('%s', (_name, line, start, end, expected) => {
    expect(snippetOf(line, start, end)).toEqual(expected);
  });

  it('pages hold 100 matches', () => {
    expect(pageLabel(0, 250)).toBe('1–100 / 250');
    expect(pageLabel(200, 250)).toBe('201–250 / 250');
    expect(pageOffsetOf(99)).toBe(0);
    expect(pageOffsetOf(100)).toBe(100);
  });
});

describe('quick open', () => {
  it.each([
    ['', '/a/x.md', 1],
    ['notes.md', '/a/Notes.md', 100],
    ['not', '/a/notes.md', 80],
    ['tes', '/a/notes.md', 60],
    ['proj', '/proj/a.md', 40],
    ['zzz', '/a/b.md', 0],
  ])('scores %j in %s', (query, path, score) => {
    expect(quickOpenScore(query, path)).toBe(score);
  });

  it('ranks by score, ties keeping list order', () => {
    const files = ['/plan/x.md', '/a/my-plan.md', '/a/plan.md', '/b/plan-b.md', '/a/plans.md'];
    expect(rankQuickOpen(files, 'plan')).toEqual([
      '/a/plan.md',
      '/b/plan-b.md',
      '/a/plans.md',
      '/a/my-plan.md',
      '/plan/x.md',
    ]);
  });

  it('has a scope with a root or a recent Markdown file', () => {
    expect(hasSearchScope([], ['/a.txt'])).toBe(false);
    expect(hasSearchScope([], ['/a.MD'])).toBe(true);
    expect(hasSearchScope(['/w'], [])).toBe(true);
  });
});

describe('the workspace file list and search', () => {
  let fs: FakeBackend;
  beforeEach(() => {
    resetSettingsForTests();
    clearWorkspaceFileCache();
    fs = installFakeBackend();
    fs.put('/w/b.md', 'needle');
    fs.put('/w/a.markdown', 'x');
    fs.put('/w/c.txt', 'needle');
    fs.put('/w/sub/d.md', 'needle needle');
    fs.put('/w/sub/deeper/e.MD', 'nothing');
    fs.put('/w/.git/f.md', 'needle');
    fs.put('/other/r.md', 'needle');
  });
  afterEach(() => fs.uninstall());

  it('walks breadth first, skips dot folders and .txt, then adds recent files once', async () => {
    expect(await buildWorkspaceFileList(['/w'], ['/other/r.md', '/w/b.md', '/x.txt'])).toEqual([
      '/w/a.markdown',
      '/w/b.md',
      '/w/sub/d.md',
      '/w/sub/deeper/e.MD',
      '/other/r.md',
    ]);
  });

  it('keeps the list 5 s for the same roots and recent files, and drops it when cleared', async () => {
    let now = 1000;
    const first = await listWorkspaceFiles(['/w'], [], () => now);
    fs.put('/w/new.md', '');
    now += workspaceFileCacheMs - 1;
    expect(await listWorkspaceFiles(['/w'], [], () => now)).toEqual(first);
    clearWorkspaceFileCache();
    expect(await listWorkspaceFiles(['/w'], [], () => now)).toContain('/w/new.md');
  });

  it('searches plain text across the files in list order', async () => {
    const result = await searchWorkspace(['/w'], [], ' needle ');
    expect(result.fileCount).toBe(4);
    expect(result.matches.slice().map((m) => `${m.path}:${m.line}:${m.matchStart}`)).toEqual([
      '/w/b.md:1:0',
      '/w/sub/d.md:1:0',
      '/w/sub/d.md:1:7',
    ]);
  });

  it('assembles the batches in the order they come, each match with its path', async () => {
    const batches: WorkspaceMatch[][] = [];
    const result = await searchWorkspace(['/w'], ['/other/r.md'], 'needle', {
      onMatches: (matches, from) => batches.push(matches.slice(from)),
    });
    expect(batches.map((batch) => batch.map((m) => `${m.path}:${m.matchStart}`))).toEqual([
      ['/w/b.md:0'],
      ['/w/sub/d.md:0', '/w/sub/d.md:7'],
      ['/other/r.md:0'],
    ]);
    expect(result.matches.slice()).toEqual(batches.flat());
    expect(result.fileCount).toBe(5);
    const [args] = fs.calls('search_workspace');
    expect(args).toMatchObject({
      roots: ['/w'],
      recent: ['/other/r.md'],
      query: 'needle',
      filenameOnly: false,
      useRegex: false,
    });
  });

  it('flattens a batch of several files in its order', () => {
    const text = JSON.stringify({
      files: [
        { path: '/a.md', matches: [1, 0, 1, 3, 2, 5], lines: ['x', 'a "b"\t'] },
        { path: '/b.md', matches: [2, 0, 0], lines: [''] },
      ],
    });
    expect(batchMatches(text)).toEqual([
      { path: '/a.md', line: 1, lineText: 'x', matchStart: 0, matchEnd: 1 },
      { path: '/a.md', line: 3, lineText: 'a "b"\t', matchStart: 2, matchEnd: 5 },
      { path: '/b.md', line: 2, lineText: '', matchStart: 0, matchEnd: 0 },
    ]);
  });

  it('keeps the matches as sent and makes each one, once, when asked', () => {
    const results = new WorkspaceResults();
    const batch = (files: { path: string; matches: number[]; lines: string[] }[]) =>
      JSON.stringify({ files });
    expect(
      results.add(
        batch([
          { path: '/a.md', matches: [1, 0, 1, 2, 3, 4], lines: ['a'] },
          { path: '/empty.md', matches: [], lines: [] },
        ]),
      ),
    ).toBe(2);
    expect(results.add(batch([]))).toBe(0);
    expect(
      results.add(
        batch([
          { path: '/b.md', matches: [5, 0, 2], lines: [] },
          { path: '/c.md', matches: [1, 1, 2, 7, 0, 1, 9, 2, 3], lines: ['c.md', 'seven'] },
        ]),
      ),
    ).toBe(4);
    const shown = (from?: number, to?: number) =>
      results
        .slice(from, to)
        .map((m) => `${m.path}:${m.line}:${m.matchStart}-${m.matchEnd}:${m.lineText}`);
    expect(results.length).toBe(6);
    expect(shown()).toEqual([
      '/a.md:1:0-1:a',
      '/a.md:2:3-4:null',
      '/b.md:5:0-2:null',
      '/c.md:1:1-2:c.md',
      '/c.md:7:0-1:seven',
      '/c.md:9:2-3:null',
    ]);
    expect(shown(2, 4)).toEqual(['/b.md:5:0-2:null', '/c.md:1:1-2:c.md']);
    expect(shown(5, 100)).toEqual(['/c.md:9:2-3:null']);
    for (const index of [-1, 6, 0.5, NaN]) expect(results.at(index)).toBeUndefined();
    // The same object each time, so a line filled in stays.
    results.at(1)!.lineText = 'filled';
    expect(results.slice(1, 2)[0].lineText).toBe('filled');
  });

  it('reads the lines the back end left out, each file once; an unreadable one gives empty lines', async () => {
    fs.put('/w/long.md', 'first\nsecond needle\nthird');
    const matches = batchMatches(
      JSON.stringify({
        files: [
          { path: '/w/long.md', matches: [1, 0, 4, 2, 7, 13, 3, 0, 1], lines: ['long.md'] },
          { path: '/w/gone.md', matches: [4, 0, 1], lines: [] },
        ],
      }),
    );
    expect(matches.map((m) => m.lineText)).toEqual(['long.md', null, null, null]);
    const cache: LineCache = new Map();
    expect(await fillLineTexts(matches.slice(0, 2), cache)).toBe(true);
    expect(matches.map((m) => m.lineText)).toEqual(['long.md', 'second needle', null, null]);
    expect(await fillLineTexts(matches, cache)).toBe(true);
    expect(matches.map((m) => m.lineText)).toEqual(['long.md', 'second needle', 'third', '']);
    expect(await fillLineTexts(matches, cache)).toBe(false);
    expect(fs.calls('read_text_file').map((args) => args.path)).toEqual([
      '/w/long.md',
      '/w/gone.md',
    ]);
  });

  it('an abort cancels the search in the back end; later batches count for nothing', async () => {
    for (let i = 0; i < 30; i += 1) fs.put(`/w/many/${i}.md`, 'needle');
    const controller = new AbortController();
    const seen: WorkspaceMatch[] = [];
    const search = searchWorkspace(['/w'], [], 'needle', {
      signal: controller.signal,
      onMatches: (matches, from) => {
        seen.push(...matches.slice(from));
        controller.abort();
      },
    });
    await expect(search).rejects.toMatchObject({ name: 'AbortError' });
    const [{ searchId }] = fs.calls('search_workspace');
    expect(fs.calls('cancel_workspace_search')).toEqual([{ searchId }]);
    expect(seen).toHaveLength(1);
    // The back end's call ends at its next file, cancelled.
    const call = fs.bridge.invoke.mock.calls.findIndex(([name]) => name === 'search_workspace');
    await expect(fs.bridge.invoke.mock.results[call].value).rejects.toBe('search_cancelled');
  });

  it('a search aborted before it starts sends nothing', async () => {
    const controller = new AbortController();
    controller.abort();
    await expect(
      searchWorkspace(['/w'], [], 'needle', { signal: controller.signal }),
    ).rejects.toMatchObject({ name: 'AbortError' });
    expect(fs.calls('search_workspace')).toEqual([]);
  });

  it('a pattern the back end refuses rejects the search', async () => {
    await expect(searchWorkspace(['/w'], [], '(?<=a)b', { useRegex: true })).rejects.toMatchObject({
      error: 'invalid_regex',
    });
  });
});
