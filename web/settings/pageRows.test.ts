// @vitest-environment jsdom
// Every preference the table places on a page appears there exactly once.
import { describe, expect, it } from 'vitest';
import { preferenceNames, preferenceTable } from '../base/settings';
import { pageRows } from './SettingsPages';

describe('the pages of the settings dialog', () => {
  it('show each placed preference once, on its page', () => {
    const pages = ['general', 'workspace', 'editor', 'appearance', 'document'] as const;
    const shown = pages.flatMap((page) =>
      pageRows(page).flatMap((row) => {
        const name = typeof row === 'string' ? row : row.preference;
        return name === undefined ? [] : [`${page}: ${name}`];
      }),
    );
    const placed = preferenceNames.flatMap((name) => {
      const row: { page?: string } = preferenceTable[name];
      return row.page === undefined ? [] : [`${row.page}: ${name}`];
    });
    expect([...shown].sort()).toEqual([...placed].sort());
  });
});
