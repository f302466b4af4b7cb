// What the types cannot say about the preference table: its texts exist in
// both languages, its cross-references name fitting rows, and every CSS
// variable it writes is read by a stylesheet.
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { en, zh } from '../messages';
import { preferenceNames, preferenceRow, preferenceTable } from './preferenceTable';
import { editorCssVars } from './editorCssVars';
import { resetSettingsForTests } from './settingsStore';

function labelKeys(): string[] {
  return preferenceNames.flatMap((name) => {
    const row: { labelKey?: string; descKey?: string } = preferenceTable[name];
    const own = [row.labelKey, row.descKey].filter((key): key is string => key !== undefined);
    const shown = preferenceRow(name);
    const options =
      shown.type === 'choice' && shown.optionKeyPrefix !== undefined
        ? shown.choices.map((choice) => `${shown.optionKeyPrefix}${choice}`)
        : [];
    return [...own, ...options];
  });
}

function stylesheets(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) return entry.name === 'node_modules' ? [] : stylesheets(path);
    return entry.name.endsWith('.css') ? [readFileSync(path, 'utf8')] : [];
  });
}

describe('the preference table', () => {
  it('has every label, description and option text in both languages', () => {
    const keys = labelKeys();
    expect(keys.length).toBeGreaterThan(0);
    expect(keys.filter((key) => !(key in en) || !(key in zh))).toEqual([]);
  });

  it('shows a preference only with a label, and labels only what it shows', () => {
    const wrong = preferenceNames.filter((name) => {
      const row: { page?: string; labelKey?: string } = preferenceTable[name];
      return (row.page === undefined) !== (row.labelKey === undefined);
    });
    expect(wrong).toEqual([]);
  });

  it('makes a text field depend only on a switch of the same page', () => {
    for (const name of preferenceNames) {
      const row = preferenceRow(name);
      if (row.type !== 'text' || row.enabledBy === undefined) continue;
      expect(preferenceNames).toContain(row.enabledBy);
      const by = preferenceRow(row.enabledBy as (typeof preferenceNames)[number]);
      expect(by.type, `${name} is enabled by ${row.enabledBy}`).toBe('switch');
      expect(by.page).toBe(row.page);
    }
  });

  it('keeps every default inside its own accepted values', () => {
    for (const name of preferenceNames) {
      const row = preferenceRow(name);
      if (row.type === 'number') {
        expect(row.default, name).toBeGreaterThanOrEqual(row.min);
        expect(row.default, name).toBeLessThanOrEqual(row.max);
      }
      if (row.type === 'choice') expect(row.choices, name).toContain(row.default);
    }
  });

  // The zoom factor is there for user stylesheets; the page's own sheets
  // read the size it yields (--editor-render-font-size).
  const forUserSheets = ['--editor-zoom'];

  it('writes only CSS variables that a stylesheet of the page reads', () => {
    resetSettingsForTests();
    const css = stylesheets(join(__dirname, '..', '..')).join('\n');
    const unread = Object.keys(editorCssVars()).filter(
      (name) => !new RegExp(`var\\(\\s*${name}[\\s,)]`).test(css),
    );
    expect(unread).toEqual(forUserSheets);
  });
});
