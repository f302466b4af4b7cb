// @vitest-environment jsdom
import { cleanup, renderHook, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeBackend, type FakeBackend } from '../../platform/testing';
import { clearWorkspaceFileCache } from '../search';
import { filterMatches } from './treeFilter';
import { useTreeFilter } from './useTreeFilter';

// Counts the paths lower-cased for matching.
const folded = vi.hoisted(() => ({ count: 0 }));
vi.mock('../search', async (original) => {
  const actual = await original<typeof import('../search')>();
  return {
    ...actual,
    foldCase: (text: string) => {
      folded.count += 1;
      return actual.foldCase(text);
    },
  };
});

describe('matching the filter', () => {
  const files = [
    '/w/Notes/alpha.md',
    '/w/notes/beta.md',
    '/w/plan.md',
    '/w/deep/er/NOTE.md',
    '/v/notes.md',
  ];

  it.each([
    ['note', ['/w/Notes/alpha.md', '/w/notes/beta.md', '/w/deep/er/NOTE.md']],
    ['notes', ['/w/Notes/alpha.md', '/w/notes/beta.md']],
    ['notes/b', ['/w/notes/beta.md']],
    ['notes', ['/w/Notes/alpha.md', '/w/notes/beta.md']],
    ['e', ['/w/Notes/alpha.md', '/w/notes/beta.md', '/w/deep/er/NOTE.md']],
    ['  PLAN ', ['/w/plan.md']],
    ['', []],
  ])('typing on and back: %j matches what it contains', (query, expected) => {
    expect(filterMatches('/w', files, query)).toEqual(expected);
  });

  it('lower-cases the paths of a list once, not on every key', () => {
    const list = Array.from({ length: 2000 }, (_, i) => `/w/d${i % 20}/n${i}.md`);
    filterMatches('/w', list, 'n1');
    folded.count = 0;
    for (const query of ['n12', 'n1', 'n', 'd3/n', 'x']) filterMatches('/w', list, query);
    // The queries themselves only.
    expect(folded.count).toBeLessThanOrEqual(5);
    expect(filterMatches('/w', list, 'd3/N12')).toEqual(
      list.filter((path) => path.includes('d3/n12')),
    );
  });
});

describe('the filter of several workspace folders', () => {
  let backend: FakeBackend;
  beforeEach(() => {
    backend = installFakeBackend();
    clearWorkspaceFileCache();
  });
  afterEach(() => {
    cleanup();
    backend.uninstall();
  });

  it('lists the folders once for all trees, each tree keeping its own matches', async () => {
    for (const root of ['/a', '/b'])
      for (let i = 0; i < 3; i++) backend.put(`${root}/sub${i}/note${i}.md`, '');
    const roots = ['/a', '/b'];
    const trees = roots.map((root) =>
      renderHook(({ filter }) => useTreeFilter(root, roots, filter, 0), {
        initialProps: { filter: 'note' },
      }),
    );
    await waitFor(() => expect(trees[1].result.current).toHaveLength(3));
    for (const filter of ['note1', 'note', 'sub2'])
      for (const tree of trees) tree.rerender({ filter });
    await waitFor(() => expect(trees[0].result.current).toEqual(['/a/sub2/note2.md']));
    await waitFor(() => expect(trees[1].result.current).toEqual(['/b/sub2/note2.md']));
    // Each folder listed once: the roots and their three sub-folders.
    expect(backend.calls('list_dir')).toHaveLength(8);
  });
});
