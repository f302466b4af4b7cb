// The native window title: the active document's name and the product name.
import { getLocale, translate, type Locale } from '../base/messages';
import { getCurrentWindow } from '../platform';

/** The last component of a path (split at "/" and "\"), or the whole path when that is empty. */
export function displayName(path: string): string {
  const parts = path.split(/[\\/]/);
  const last = parts[parts.length - 1];
  return last === '' ? path : last;
}

/**
 * The title for a document: its name (or the untitled name), a spaced em
 * dash, and "沃岚 Vorlane" in the Chinese interface or "Vorlane" otherwise.
 */
export function windowTitleText(path: string | null, locale: Locale): string {
  const name = path === null ? translate(locale, 'title.untitled') : displayName(path);
  const suffix = locale === 'zh' ? '沃岚 Vorlane' : 'Vorlane';
  return `${name} \u2014 ${suffix}`;
}

/**
 * Sets the native window title for the document at `path` (null: untitled)
 * in the current interface language. A failure changes nothing visible and
 * is not reported: the title is cosmetic and set again on the next change.
 */
export function setWindowTitle(path: string | null): void {
  getCurrentWindow()
    .setTitle(windowTitleText(path, getLocale()))
    .catch(() => undefined);
}
