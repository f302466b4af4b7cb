// The colour theme: light, dark or following the system. The choice lives in
// the settings; a copy in local storage lets the first paint use it before
// the settings have loaded.
import { getSetting, setSetting } from '../base/settings';

export type ColorTheme = 'light' | 'dark' | 'system';
export type ResolvedColorTheme = 'light' | 'dark';

export const colorThemeKey = 'parvex.theme';
export const bootstrapThemeKey = 'vorlane.bootstrapTheme';
export const visualThemeChangedEvent = 'parvex-visual-theme-changed';
export const darkSchemeQuery = '(prefers-color-scheme: dark)';
export const colorThemes: readonly ColorTheme[] = ['light', 'dark', 'system'];

/** Any other value (or none) counts as "system". */
export function toColorTheme(value: string | null | undefined): ColorTheme {
  return value === 'light' || value === 'dark' || value === 'system' ? value : 'system';
}

function systemPrefersDark(): boolean {
  return typeof window.matchMedia === 'function' && window.matchMedia(darkSchemeQuery).matches;
}

/** "system" resolves by the dark-mode media query; light and dark stand as they are. */
export function resolveColorTheme(theme: ColorTheme): ResolvedColorTheme {
  if (theme === 'system') return systemPrefersDark() ? 'dark' : 'light';
  return theme;
}

function readBootstrapCopy(): string | null {
  try {
    return window.localStorage.getItem(bootstrapThemeKey);
  } catch {
    return null;
  }
}

function writeBootstrapCopy(theme: ColorTheme): void {
  try {
    window.localStorage.setItem(bootstrapThemeKey, theme);
  } catch {
    // Without local storage the next start paints with the system colours first.
  }
}

/** Paints the remembered colour theme before any setting is loaded; no event. */
export function applyBootstrapTheme(root: HTMLElement = document.documentElement): void {
  root.dataset.theme = resolveColorTheme(toColorTheme(readBootstrapCopy()));
}

/** The stored colour theme, or "system". */
export function getColorTheme(): ColorTheme {
  return toColorTheme(getSetting(colorThemeKey));
}

export function getResolvedColorTheme(): ResolvedColorTheme {
  return resolveColorTheme(getColorTheme());
}

/**
 * Refreshes the local-storage copy, sets `data-theme` to the resolved theme
 * and announces it, even when nothing changed.
 */
export function applyColorTheme(root: HTMLElement = document.documentElement): void {
  writeBootstrapCopy(getColorTheme());
  root.dataset.theme = getResolvedColorTheme();
  window.dispatchEvent(new Event(visualThemeChangedEvent));
}

/** Stores the choice, then applies it. */
export function setColorTheme(theme: ColorTheme): void {
  setSetting(colorThemeKey, theme);
  applyColorTheme();
}

/**
 * Re-applies the colour theme whenever the system's dark-mode preference
 * changes; for use while the chosen theme is "system". Returns the function
 * that stops listening.
 */
export function followSystemColorScheme(): () => void {
  if (typeof window.matchMedia !== 'function') return () => undefined;
  const query = window.matchMedia(darkSchemeQuery);
  const onChange = () => applyColorTheme();
  query.addEventListener('change', onChange);
  return () => query.removeEventListener('change', onChange);
}
