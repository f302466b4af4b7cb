// Message tables (Chinese and English), lookup and the interface language.
export { translate, fillPlaceholders, messages } from './translate';
export { getLocale, setLocale, langAttribute, localeKey } from './locale';
export { zh } from './zh';
export { en } from './en';
export type { Locale, MessageTable, MessageParams } from './types';
