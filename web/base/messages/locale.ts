// The interface language: stored as the setting "vorlane.locale" and
// mirrored in the root element's lang attribute.
import { getSetting, setSetting } from '../settings';
import type { Locale } from './types';

export const localeKey = 'vorlane.locale';

/** "en" only when the stored language is exactly "en"; otherwise "zh". */
export function getLocale(): Locale {
  return getSetting(localeKey) === 'en' ? 'en' : 'zh';
}

/** The lang attribute of a language: "zh-CN" for Chinese, "en" for anything else. */
export function langAttribute(locale: Locale): string {
  return locale === 'zh' ? 'zh-CN' : 'en';
}

/** Stores the language (one save) and sets the root element's lang attribute. */
export function setLocale(locale: Locale): void {
  setSetting(localeKey, locale);
  document.documentElement.lang = langAttribute(locale);
}
