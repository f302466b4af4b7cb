import { describe, expect, it } from 'vitest';
import { hasEditorPanel, recentName, showsWelcome } from './welcome';

const blank = { path: null, content: '', welcomeDismissed: false };

describe('showsWelcome', () => {
  it.each([
    ['a blank tab after start-up', blank, false, true],
    ['a blank tab while start-up runs', blank, true, false],
    ['white space only', { ...blank, content: ' \n ' }, false, true],
    ['text', { ...blank, content: 'x' }, false, false],
    ['a path', { ...blank, path: '/a.md' }, false, false],
    ['a dismissed empty tab', { ...blank, welcomeDismissed: true }, false, false],
    ['no tab', undefined, false, false],
  ])('%s', (_name, tab, pending, expected) => {
    expect(showsWelcome(tab, pending)).toBe(expected);
  });
});

describe('hasEditorPanel', () => {
  it('gives a panel to any tab but the untouched blank one', () => {
    expect(hasEditorPanel(blank)).toBe(false);
    expect(hasEditorPanel({ ...blank, content: ' ' })).toBe(true);
    expect(hasEditorPanel({ ...blank, welcomeDismissed: true })).toBe(true);
    expect(hasEditorPanel({ ...blank, path: '/a.md' })).toBe(true);
  });
});

describe('recentName', () => {
  it('splits at slashes and backslashes', () => {
    expect(recentName('C:\\a\\b.md')).toBe('b.md');
    expect(recentName('/x/y/z.md')).toBe('z.md');
  });
});
