import { describe, expect, it } from 'vitest';
import { deletePath, readPath, settingPath, settingText, writePath } from './settingsPaths';

describe('settingPath', () => {
  it.each([
    ['vorlane.locale', 'locale'],
    ['parvex.theme', 'appearance.colorTheme'],
    ['parvex.markdownTheme', 'appearance.markdownTheme'],
    ['parvex.customCss', 'appearance.customCssPath'],
    ['parvex.lastFolder', 'workspace.lastFolder'],
    ['parvex.workspaceFolders', 'workspace.folders'],
    ['parvex.lastFile', 'workspace.lastFile'],
    ['parvex.sidebarTab', 'workspace.sidebarTab'],
    ['parvex.recent', 'workspace.recentFiles'],
    ['parvex.treeExpansion', 'workspace.treeExpansion'],
    ['parvex.fontSize', 'preferences.fontSize'],
    ['parvex.shortcuts', 'preferences.shortcuts'],
    ['parvex.aiOutputLimitVersion', 'preferences.aiOutputLimitVersion'],
    ['some.other.key', 'some.other.key'],
    ['vorlane.other', 'vorlane.other'],
  ])('maps %s to %s', (key, path) => {
    expect(settingPath(key).join('.')).toBe(path);
  });
});

describe('path access', () => {
  it('reads nothing through a missing member or a non-object', () => {
    const root = { a: 'text', b: { c: ['x'] }, n: null };
    expect(readPath(root, ['a', 'b'])).toBeUndefined();
    expect(readPath(root, ['b', 'c', '0'])).toBeUndefined();
    expect(readPath(root, ['missing', 'x'])).toBeUndefined();
    expect(readPath(root, ['n'])).toBeNull();
  });

  it.each([
    ['a string', { preferences: 'oops' }],
    ['an array', { preferences: ['x'] }],
    ['null', { preferences: null }],
    ['missing', {}],
  ])('writing replaces a parent that is %s by an object', (_name, root) => {
    writePath(root as Record<string, unknown>, ['preferences', 'fontSize'], '16');
    expect(root).toEqual({ preferences: { fontSize: '16' } });
  });

  it('writing keeps sibling members', () => {
    const root = { preferences: { tabSize: '4' } };
    writePath(root, ['preferences', 'fontSize'], '16');
    expect(root).toEqual({ preferences: { tabSize: '4', fontSize: '16' } });
  });

  it('deleting leaves empty parents and ignores missing or non-object parents', () => {
    const root: Record<string, unknown> = { a: { b: 'x' }, s: 'text', arr: [{ b: 1 }] };
    deletePath(root, ['a', 'b']);
    deletePath(root, ['s', 'b']);
    deletePath(root, ['arr', '0']);
    deletePath(root, ['missing', 'b']);
    expect(root).toEqual({ a: {}, s: 'text', arr: [{ b: 1 }] });
  });

  it.each([
    [undefined, null],
    [null, null],
    ['on', 'on'],
    [16, '16'],
    [1.5, '1.5'],
    [true, 'true'],
    [['a'], '["a"]'],
  ])('stored %j reads as %j', (value, text) => {
    expect(settingText(value)).toBe(text);
  });
});
