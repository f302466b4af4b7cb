// The window's Markdown-theme layer follows the theme list: one stylesheet
// per theme, imported in list order, each styling only its own id (the
// export's sheets follow the same list: web/export/page.test.ts).
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { markdownThemeIds } from '../base/settings';

const stylesDir = join(__dirname, 'styles');

describe('the Markdown theme sheets', () => {
  it('are imported once per theme, in the order of the theme list', () => {
    const layer = readFileSync(join(stylesDir, 'themes.css'), 'utf8');
    const imported = [...layer.matchAll(/@import '\.\/themes\/([a-z]+)\.css';/g)].map((m) => m[1]);
    expect(imported).toEqual([...markdownThemeIds]);
  });

  it.each(markdownThemeIds)('%s styles its own id only, in both colour themes', (id) => {
    const sheet = readFileSync(join(stylesDir, 'themes', `${id}.css`), 'utf8');
    const ids = new Set([...sheet.matchAll(/data-md-theme='([^']+)'/g)].map((m) => m[1]));
    expect([...ids]).toEqual([id]);
    expect(sheet).toContain(`[data-md-theme='${id}'][data-theme='dark']`);
  });
});
