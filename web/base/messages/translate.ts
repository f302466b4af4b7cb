// Message lookup with Chinese as the fallback language.
import { en } from './en';
import type { Locale, MessageParams, MessageTable } from './types';
import { zh } from './zh';

export const messages: Readonly<Record<Locale, MessageTable>> = { zh, en };

function hasOwn(table: MessageTable, key: string): boolean {
  return Object.prototype.hasOwnProperty.call(table, key);
}

/**
 * Replaces every "{name}" by its value, one parameter after the other in the
 * object's own order. Values are inserted literally (split/join, so "$&" and
 * the like mean nothing); a placeholder without a parameter stays in the text.
 */
export function fillPlaceholders(text: string, params: MessageParams): string {
  let result = text;
  for (const name of Object.keys(params)) {
    result = result.split(`{${name}}`).join(String(params[name]));
  }
  return result;
}

/**
 * The text of `key` in `locale`, else in Chinese, else the key itself.
 * Without parameters the text is returned with its placeholders.
 */
export function translate(locale: Locale, key: string, params?: MessageParams): string {
  const table = messages[locale] ?? messages.zh;
  let text: string;
  if (hasOwn(table, key)) text = table[key];
  else if (hasOwn(messages.zh, key)) text = messages.zh[key];
  else text = key;
  return params ? fillPlaceholders(text, params) : text;
}
