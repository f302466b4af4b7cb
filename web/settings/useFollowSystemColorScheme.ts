// Keeps the page in step with the system's light/dark mode while the chosen
// colour theme is "system"; the listener goes as soon as the choice changes.
import { useEffect } from 'react';
import { followSystemColorScheme, type ColorTheme } from './colorTheme';

export function useFollowSystemColorScheme(colorTheme: ColorTheme): void {
  useEffect(() => (colorTheme === 'system' ? followSystemColorScheme() : undefined), [colorTheme]);
}
