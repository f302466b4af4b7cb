// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { en, zh } from '../base/messages';
import { settingsCategories, settingsSearchIndex, visibleCategories } from './settingsModel';

describe('settings search', () => {
  it.each([
    ['en', '', [...settingsCategories]],
    ['en', '   ', [...settingsCategories]],
    ['en', 'zoom', ['editor', 'shortcuts']],
    ['en', '  ZOOM ', ['editor', 'shortcuts']],
    ['en', 'xyzzy', []],
    ['zh', '缩放', ['editor']],
    ['zh', '放大', ['editor', 'shortcuts']],
    ['zh', '侧边栏', ['general', 'workspace', 'shortcuts']],
  ] as const)('in %s, %j shows %j', (locale, query, expected) => {
    expect(visibleCategories(locale, query)).toEqual(expected);
  });

  it('looks only at texts both languages have', () => {
    const keys = Object.values(settingsSearchIndex).flat();
    expect(keys.filter((key) => !(key in en) || !(key in zh))).toEqual([]);
  });
});
