// @vitest-environment jsdom
// A large first file may reach the page in two parts, its first lines'
// matches ahead of the rest: the dialog still shows it as one group.
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, expect, it, vi } from 'vitest';
import { GlobalSearchDialog } from './GlobalSearchDialog';
import type { WorkspaceSearchOptions } from './workspaceSearch';

vi.mock('./workspaceSearch', async (original) => {
  const actual = await original<typeof import('./workspaceSearch')>();
  return {
    ...actual,
    searchWorkspace: (
      _roots: readonly string[],
      _recent: readonly string[],
      _query: string,
      options: WorkspaceSearchOptions,
    ) => {
      const results = new actual.WorkspaceResults();
      const batch = (files: { path: string; matches: number[]; lines: string[] }[]) =>
        JSON.stringify({ files });
      results.add(
        batch([
          { path: '/w/big.md', matches: [1, 0, 6, 2, 0, 6], lines: ['needle a', 'needle b'] },
        ]),
      );
      options.onMatches?.(results, 0);
      results.add(
        batch([
          { path: '/w/big.md', matches: [9, 2, 8], lines: ['a needle'] },
          { path: '/w/sub/b.md', matches: [1, 0, 6], lines: ['needle'] },
        ]),
      );
      options.onMatches?.(results, 2);
      return Promise.resolve({ matches: results, fileCount: 2 });
    },
  };
});

afterEach(cleanup);

it('shows a file sent in two parts as one group, its matches in order', async () => {
  const { container } = render(
    <GlobalSearchDialog
      locale="en"
      roots={['/w']}
      openResult={vi.fn()}
      openFolder={vi.fn()}
      close={vi.fn()}
    />,
  );
  fireEvent.change(screen.getByPlaceholderText('Search the workspace'), {
    target: { value: 'needle' },
  });
  await waitFor(() => expect(container.querySelector('.global-search-progress')).toBeNull(), {
    timeout: 5000,
  });
  await waitFor(() => expect(container.querySelectorAll('.global-search-item')).toHaveLength(4));
  expect(
    [...container.querySelectorAll('.global-search-file-name')].map((n) => n.textContent),
  ).toEqual(['big.md', 'b.md']);
  expect(
    [...container.querySelectorAll('.global-search-item')].map((item) => item.textContent),
  ).toEqual(['Ln 1needle a', 'Ln 2needle b', 'Ln 9a needle', 'Ln 1needle']);
});
