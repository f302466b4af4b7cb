import { invoke } from './core';

/** The program's version, e.g. "0.2.22". */
export function getVersion(): Promise<string> {
  return invoke<string>('plugin:app|version');
}

/** The desktop's locale as a BCP 47 tag, or null. */
export function osLocale(): Promise<string | null> {
  return invoke<string | null>('plugin:os|locale');
}
