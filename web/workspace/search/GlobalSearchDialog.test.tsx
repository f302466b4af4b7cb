// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { Profiler } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { resetSettingsForTests } from '../../base/settings';
import { installFakeBackend } from '../../platform/testing';
import { GlobalSearchDialog } from './GlobalSearchDialog';

afterEach(cleanup);

const props = () => ({
  locale: 'en' as const,
  openResult: vi.fn(),
  openFolder: vi.fn(),
  close: vi.fn(),
});

describe('GlobalSearchDialog', () => {
  it('gives the field the focus on opening and again once a folder is open', () => {
    const given = props();
    const { rerender } = render(<GlobalSearchDialog {...given} roots={[]} />);
    const field = screen.getByPlaceholderText('Search the workspace');
    expect(document.activeElement).toBe(field);
    const openFolder = screen.getByRole('button', { name: 'Open Folder' });
    openFolder.focus();
    fireEvent.click(openFolder);
    expect(given.openFolder).toHaveBeenCalledTimes(1);
    rerender(<GlobalSearchDialog {...given} roots={['/w']} />);
    expect(screen.queryByRole('button', { name: 'Open Folder' })).toBeNull();
    expect(document.activeElement).toBe(field);
  });

  it('lists matches as their batches arrive, grouped by file, and says when the search is over', async () => {
    resetSettingsForTests();
    const fs = installFakeBackend();
    try {
      fs.put('/w/a.md', 'one needle\ntwo needle\n');
      fs.put('/w/sub/b.md', 'needle\n');
      const reply = fs.gate('search_workspace', 'after');
      const { container } = render(<GlobalSearchDialog {...props()} roots={['/w']} />);
      fireEvent.change(screen.getByPlaceholderText('Search the workspace'), {
        target: { value: 'needle' },
      });
      await reply.reached;
      // Every batch is in; the reply (and so the end of the search) is held.
      const lines = () =>
        [...container.querySelectorAll('.global-search-item')].map((item) => item.textContent);
      await waitFor(
        () => expect(lines()).toEqual(['Ln 1one needle', 'Ln 2two needle', 'Ln 1needle']),
        {
          timeout: 5000,
        },
      );
      expect(
        [...container.querySelectorAll('.global-search-file-name')].map((n) => n.textContent),
      ).toEqual(['a.md', 'b.md']);
      expect(container.querySelector('.global-search-item.active')?.textContent).toBe(
        'Ln 1one needle',
      );
      expect(container.querySelector('.global-search-progress')?.textContent).toBe('Searching…');
      reply.release();
      await waitFor(() => expect(container.querySelector('.global-search-progress')).toBeNull());
      expect(lines()).toHaveLength(3);
    } finally {
      fs.uninstall();
    }
  });

  // What the body shows at each commit, from typing a query until its
  // search has answered: that it is searching, never that nothing was found
  // before the search said so, nor the results of the query before.
  it.each([
    ['the first query', '', 'needle', 'Ln 1one needle'],
    ['a query after one that found nothing', 'zzz', 'needle', 'Ln 1one needle'],
    ['a query after one that found something', 'two', 'needle', 'Ln 1one needle'],
    ['a query that finds nothing', '', 'zzz', 'No results'],
  ])('says it is searching for %s until the search answers', async (_name, before, query, end) => {
    resetSettingsForTests();
    const fs = installFakeBackend();
    try {
      fs.put('/w/a.md', 'one needle\ntwo\n');
      const seen: string[] = [];
      let watching = false;
      const bodyText = () => document.querySelector('.global-search-body')?.textContent ?? '';
      const onCommit = () => {
        if (watching && seen[seen.length - 1] !== bodyText()) seen.push(bodyText());
      };
      render(
        <Profiler id="search" onRender={onCommit}>
          <GlobalSearchDialog {...props()} roots={['/w']} />
        </Profiler>,
      );
      const field = screen.getByPlaceholderText('Search the workspace');
      if (before !== '') {
        fireEvent.change(field, { target: { value: before } });
        await waitFor(() => expect(bodyText()).not.toMatch(/Searching…|Search across/), {
          timeout: 5000,
        });
      }
      watching = true;
      fireEvent.change(field, { target: { value: query } });
      await waitFor(() => expect(bodyText()).toContain(end), { timeout: 5000 });
      expect(seen.slice(0, -1)).toEqual(['Searching…']);
      expect(seen[seen.length - 1]).toContain(end);
    } finally {
      fs.uninstall();
    }
  });
});
