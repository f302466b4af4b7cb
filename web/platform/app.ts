import { callCommand } from './commands';

/** The program's version, e.g. "0.2.22". */
export function getVersion(): Promise<string> {
  return callCommand('plugin:app|version');
}

/** The desktop's locale as a BCP 47 tag, or null. */
export function osLocale(): Promise<string | null> {
  return callCommand('plugin:os|locale');
}
