// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  getSetting,
  resetSettingsForTests,
  applyBootstrapMarkdownTheme,
  applyMarkdownTheme,
  getMarkdownTheme,
  isMarkdownThemeId,
  markdownThemes,
  setMarkdownTheme,
} from '../base/settings';
import {
  applyBootstrapTheme,
  applyColorTheme,
  followSystemColorScheme,
  getColorTheme,
  setColorTheme,
  visualThemeChangedEvent,
} from './colorTheme';

type Listener = () => void;

/** A controllable dark-mode media query. */
function stubDarkMode(initial: boolean) {
  const listeners = new Set<Listener>();
  const query = {
    matches: initial,
    addEventListener: (_type: string, listener: Listener) => listeners.add(listener),
    removeEventListener: (_type: string, listener: Listener) => listeners.delete(listener),
  };
  vi.stubGlobal(
    'matchMedia',
    vi.fn(() => query),
  );
  return {
    set(dark: boolean) {
      query.matches = dark;
      listeners.forEach((listener) => listener());
    },
    listenerCount: () => listeners.size,
  };
}

const root = document.documentElement;

beforeEach(() => {
  resetSettingsForTests();
  localStorage.clear();
  root.removeAttribute('data-theme');
  root.removeAttribute('data-md-theme');
});

afterEach(() => vi.unstubAllGlobals());

describe('colour theme', () => {
  it.each([
    [null, false, 'light'],
    [null, true, 'dark'],
    ['light', true, 'light'],
    ['dark', false, 'dark'],
    ['system', true, 'dark'],
    ['sepia', true, 'dark'],
    ['DARK', false, 'light'],
  ])('the remembered copy %j with system dark %s paints %s', (copy, dark, expected) => {
    stubDarkMode(dark);
    if (copy !== null) localStorage.setItem('vorlane.bootstrapTheme', copy);
    applyBootstrapTheme();
    expect(root.dataset.theme).toBe(expected);
  });

  it('reads an unknown stored theme as system', () => {
    resetSettingsForTests({ appearance: { colorTheme: 'blue' } });
    expect(getColorTheme()).toBe('system');
  });

  it('applying refreshes the local copy and announces it even without a change', () => {
    stubDarkMode(false);
    const onChange = vi.fn();
    window.addEventListener(visualThemeChangedEvent, onChange);
    setColorTheme('dark');
    applyColorTheme();
    window.removeEventListener(visualThemeChangedEvent, onChange);
    expect(getSetting('parvex.theme')).toBe('dark');
    expect(localStorage.getItem('vorlane.bootstrapTheme')).toBe('dark');
    expect(root.dataset.theme).toBe('dark');
    expect(onChange).toHaveBeenCalledTimes(2);
  });

  it('keeps the choice, not the resolved value, in the local copy', () => {
    stubDarkMode(true);
    setColorTheme('system');
    expect(localStorage.getItem('vorlane.bootstrapTheme')).toBe('system');
    expect(root.dataset.theme).toBe('dark');
  });

  it('follows the system while listening, once per switch', () => {
    const system = stubDarkMode(false);
    setColorTheme('system');
    const onChange = vi.fn();
    window.addEventListener(visualThemeChangedEvent, onChange);
    const stop = followSystemColorScheme();
    system.set(true);
    expect(root.dataset.theme).toBe('dark');
    system.set(false);
    expect(root.dataset.theme).toBe('light');
    stop();
    system.set(true);
    window.removeEventListener(visualThemeChangedEvent, onChange);
    expect(onChange).toHaveBeenCalledTimes(2);
    expect(system.listenerCount()).toBe(0);
    expect(root.dataset.theme).toBe('light');
  });
});

describe('Markdown themes', () => {
  it('lists the eleven themes in display order with their groups', () => {
    expect(markdownThemes.map((theme) => `${theme.group}:${theme.id}`)).toEqual([
      'serivo:pixyll',
      'serivo:github',
      'serivo:newsprint',
      'serivo:whitey',
      'serivo:night',
      'curated:lapis',
      'curated:sepia',
      'curated:nord',
      'curated:academic',
      'classic:vue',
      'classic:minimal',
    ]);
  });

  it.each([
    [undefined, 'github'],
    ['nord', 'nord'],
    ['ink', 'github'],
    ['paper', 'vue'],
    ['focus', 'minimal'],
    ['Nord', 'github'],
    ['toString', 'github'],
  ])('stored %j shows %s', (stored, expected) => {
    resetSettingsForTests(stored === undefined ? {} : { appearance: { markdownTheme: stored } });
    expect(getMarkdownTheme()).toBe(expected);
  });

  it('applies a retired id as its replacement without rewriting the setting', () => {
    resetSettingsForTests({ appearance: { markdownTheme: 'paper' } });
    applyMarkdownTheme();
    expect(root.dataset.mdTheme).toBe('vue');
    expect(getSetting('parvex.markdownTheme')).toBe('paper');
  });

  it('stores and applies a chosen theme', () => {
    setMarkdownTheme('academic');
    expect(root.dataset.mdTheme).toBe('academic');
    expect(getSetting('parvex.markdownTheme')).toBe('academic');
  });

  it.each([
    [null, undefined],
    ['nord', 'nord'],
    ['ink', 'github'],
    ['Nord', 'github'],
  ])('the remembered copy %j paints %j before the settings load', (copy, expected) => {
    if (copy !== null) localStorage.setItem('vorlane.bootstrapMarkdownTheme', copy);
    applyBootstrapMarkdownTheme();
    expect(root.dataset.mdTheme).toBe(expected);
  });

  it('applying refreshes the remembered copy, a retired id as its replacement', () => {
    resetSettingsForTests({ appearance: { markdownTheme: 'paper' } });
    applyMarkdownTheme();
    expect(localStorage.getItem('vorlane.bootstrapMarkdownTheme')).toBe('vue');
    setMarkdownTheme('night');
    expect(localStorage.getItem('vorlane.bootstrapMarkdownTheme')).toBe('night');
  });

  it.each([
    ['night', true],
    ['ink', false],
    ['', false],
    [undefined, false],
  ])('isMarkdownThemeId(%j) is %s', (id, expected) => {
    expect(isMarkdownThemeId(id)).toBe(expected);
  });
});
