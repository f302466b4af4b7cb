// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { flushSettings, getSetting, resetSettingsForTests } from '../settings/index';
import { en } from './en';
import { getLocale, setLocale } from './locale';
import { translate } from './translate';
import { zh } from './zh';

const placeholders = (text: string) => (text.match(/\{[A-Za-z]+\}/g) ?? []).sort();

describe('message tables', () => {
  it('hold the same 564 keys in Chinese and English', () => {
    expect(Object.keys(zh)).toHaveLength(564);
    expect(Object.keys(en).sort()).toEqual(Object.keys(zh).sort());
  });

  it('use the same placeholders for each key in both languages', () => {
    const mismatched = Object.keys(zh).filter(
      (key) => placeholders(zh[key]).join() !== placeholders(en[key]).join(),
    );
    expect(mismatched).toEqual([]);
  });

  it('have no empty texts', () => {
    const empty = Object.keys(zh).filter((key) => !zh[key].trim() || !en[key]?.trim());
    expect(empty).toEqual([]);
  });

  it.each([
    [
      'error.externalConflict',
      'zh',
      '磁盘文件和编辑器内容均有修改。请重新加载磁盘内容，或另存为以保留当前修改。',
    ],
    ['error.fileExists', 'en', 'The file already exists'],
    ['title.brand', 'zh', '沃岚'],
    ['tabs.saveChanges', 'en', 'Save changes to “{name}”?'],
    ['visual.nativeHint', 'zh', '滚轮缩放 · 拖动查看 · F11 全屏 · Esc 退出全屏或关闭窗口'],
    ['settings.markdownTheme.group.classic', 'en', 'Vorlane Classics'],
    ['confirm.deleteFile', 'en', 'Delete file "{name}"?'],
  ] as const)('quote %s in %s as given', (key, locale, text) => {
    expect(translate(locale, key)).toBe(text);
  });
});

describe('translate', () => {
  const restore: Array<() => void> = [];
  afterEach(() => restore.splice(0).forEach((undo) => undo()));

  function withEnglishGap(key: string) {
    const table = en as Record<string, string>;
    const saved = table[key];
    delete table[key];
    restore.push(() => (table[key] = saved));
  }

  it.each([
    ['en', 'status.words', undefined, '{n} words'],
    ['en', 'status.words', { n: 12 }, '12 words'],
    ['zh', 'status.words', { n: 12 }, '12 字'],
    ['en', 'no.such.key', undefined, 'no.such.key'],
    ['en', 'no.such.key', { n: 1 }, 'no.such.key'],
    [
      'en',
      'error.openPreviewLink',
      { path: 'C:/a $& b $1 $$ \'"' },
      'Cannot open link: C:/a $& b $1 $$ \'"',
    ],
    ['en', 'tablePicker.size', { rows: 3 }, '3 × {cols} table'],
    ['en', 'tablePicker.size', { rows: 3, cols: 4, unused: 'x' }, '3 × 4 table'],
    ['en', 'editor.linkDefinition', { label: '{url}', url: 'u' }, 'Link definition · u → u'],
  ] as const)('%s %s %j gives %j', (locale, key, params, expected) => {
    expect(translate(locale, key, params)).toBe(expected);
  });

  it('falls back to Chinese when the English table lacks the key', () => {
    withEnglishGap('toast.saved');
    expect(translate('en', 'toast.saved')).toBe(zh['toast.saved']);
  });
});

describe('language setting', () => {
  beforeEach(() => {
    resetSettingsForTests();
    document.documentElement.lang = 'zh-CN';
  });

  it.each([
    [undefined, 'zh'],
    ['en', 'en'],
    ['EN', 'zh'],
    ['fr', 'zh'],
    ['zh', 'zh'],
  ])('stored %j reads as %j', (stored, expected) => {
    resetSettingsForTests(stored === undefined ? {} : { locale: stored });
    expect(getLocale()).toBe(expected);
  });

  it('setLocale stores the language and sets the lang attribute', async () => {
    setLocale('en');
    expect(getSetting('vorlane.locale')).toBe('en');
    expect(document.documentElement.lang).toBe('en');
    setLocale('zh');
    expect(document.documentElement.lang).toBe('zh-CN');
    await flushSettings();
  });

  it('setLocale saves once through the back end', async () => {
    const invoke = vi.fn().mockResolvedValue(null);
    window.__VORLANE__ = { invoke } as unknown as NonNullable<typeof window.__VORLANE__>;
    try {
      setLocale('en');
      await flushSettings();
      expect(invoke).toHaveBeenCalledTimes(1);
      expect(invoke).toHaveBeenCalledWith('save_app_settings', { settings: { locale: 'en' } });
    } finally {
      delete window.__VORLANE__;
    }
  });
});
