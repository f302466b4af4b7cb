// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from 'vitest';
import {
  applyEditorCssVars,
  boolPref,
  getDefaultEditorMode,
  getEditorWidthPreset,
  getFontSize,
  getLineHeight,
  getMetadataAuthor,
  getMetadataTitle,
  getSetting,
  getSidebarWidth,
  getWordWrap,
  numberPref,
  prefKeys,
  preferenceNames,
  resetSettingsForTests,
  setSidebarWidth,
  settingsSnapshot,
  type SettingsObject,
} from './index';

const withPrefs = (preferences: Record<string, unknown>) =>
  resetSettingsForTests({ preferences } as SettingsObject);

beforeEach(() => resetSettingsForTests());

describe('preference keys', () => {
  it('name all 27 preferences as parvex keys', () => {
    expect(preferenceNames).toHaveLength(27);
    expect(prefKeys.fontSize).toBe('parvex.fontSize');
    expect(prefKeys.metadataAuthor).toBe('parvex.metadataAuthor');
  });
});

describe('numberPref', () => {
  it.each([
    [undefined, 15],
    [16, 16],
    ['16', 16],
    [' 17 ', 17],
    ['13.5', 13.5],
    ['12', 12],
    ['28', 28],
    ['30', 15],
    ['11.99', 15],
    ['abc', 15],
    ['', 15],
    ['Infinity', 15],
    [null, 15],
  ])('fontSize stored as %j reads as %j', (stored, expected) => {
    withPrefs(stored === undefined ? {} : { fontSize: stored });
    expect(getFontSize()).toBe(expected);
  });

  it('counts the empty text as 0, which a range that holds 0 accepts', () => {
    withPrefs({ x: '' });
    expect(numberPref('parvex.x', 0, 5, 3)).toBe(0);
  });

  it('keeps the fraction of a line height inside its range', () => {
    withPrefs({ lineHeight: '1.45' });
    expect(getLineHeight()).toBe(1.45);
  });
});

describe('boolPref and choices', () => {
  it.each([
    ['on', true, true],
    ['off', true, false],
    ['yes', true, true],
    ['yes', false, false],
    [undefined, false, false],
  ])('%j with default %j reads as %j', (stored, fallback, expected) => {
    withPrefs(stored === undefined ? {} : { flag: stored });
    expect(boolPref('parvex.flag', fallback)).toBe(expected);
  });

  it('defaults to on when no default is given', () => {
    expect(boolPref('parvex.flag')).toBe(true);
    expect(getWordWrap()).toBe(true);
  });

  it.each([
    [{ defaultEditorMode: 'source' }, () => getDefaultEditorMode(), 'source'],
    [{ defaultEditorMode: 'SOURCE' }, () => getDefaultEditorMode(), 'preview'],
    [{ editorWidthPreset: 'wide' }, () => getEditorWidthPreset(), 'wide'],
    [{ editorWidthPreset: 'huge' }, () => getEditorWidthPreset(), 'full'],
    [{ metadataTitle: '' }, () => getMetadataTitle(), ''],
    [{}, () => getMetadataTitle(), 'title'],
    [{}, () => getMetadataAuthor(), 'author'],
  ])('%j reads as expected', (prefs, read, expected) => {
    withPrefs(prefs);
    expect(read()).toBe(expected);
  });
});

describe('sidebar width', () => {
  it.each([
    [600, '520'],
    [100, '180'],
    [300.5, '300.5'],
  ])('setting %j stores %j', (value, stored) => {
    setSidebarWidth(value);
    expect(getSetting(prefKeys.sidebarWidth)).toBe(stored);
  });

  it('reads an out-of-range stored width as the default without clamping', () => {
    withPrefs({ sidebarWidth: '900' });
    expect(getSidebarWidth()).toBe(248);
  });

  it('writing a preference replaces a preferences member that is text', () => {
    resetSettingsForTests({ preferences: 'broken' });
    setSidebarWidth(200);
    expect(settingsSnapshot()).toEqual({ preferences: { sidebarWidth: '200' } });
  });
});

describe('applyEditorCssVars', () => {
  it('writes the defaults when nothing is stored', () => {
    const root = document.createElement('div');
    root.style.setProperty('--editor-custom-font', 'stale');
    applyEditorCssVars(root);
    expect(root.style.getPropertyValue('--editor-font-size')).toBe('15px');
    expect(root.style.getPropertyValue('--editor-line-height')).toBe('1.75');
    expect(root.style.getPropertyValue('--editor-max-width')).toBe('95vw');
    expect(root.style.getPropertyValue('--editor-focus-max-width')).toBe('40rem');
    expect(root.style.getPropertyValue('--typewriter-padding')).toBe('40vh');
    expect(root.style.getPropertyValue('--editor-custom-font')).toBe('');
    expect(root.style.getPropertyValue('--editor-zoom')).toBe('1');
    expect(root.style.getPropertyValue('--editor-render-font-size')).toBe('15px');
  });

  it('derives zoom, render size, width and fonts from the preferences', () => {
    withPrefs({
      fontSize: '16',
      editorZoom: '110',
      editorWidthPreset: 'compact',
      fontFamily: 'serif',
      monoFontFamily: 'jetbrains',
    });
    const root = document.createElement('div');
    applyEditorCssVars(root);
    expect(root.style.getPropertyValue('--editor-zoom')).toBe('1.1');
    expect(root.style.getPropertyValue('--editor-render-font-size')).toBe('17.6px');
    expect(root.style.getPropertyValue('--editor-max-width')).toBe('46rem');
    expect(root.style.getPropertyValue('--editor-custom-font')).toBe(
      'Georgia, Cambria, Times New Roman, serif',
    );
    expect(root.style.getPropertyValue('--editor-mono-font')).toBe(
      'JetBrains Mono, ui-monospace, Consolas, monospace',
    );
  });
});
