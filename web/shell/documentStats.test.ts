import { describe, expect, it } from 'vitest';
import { countWords, documentStats, readingMinutes } from './documentStats';

describe('countWords', () => {
  it.each([
    ['an empty text', '', 0],
    ['white space only', ' \n\t ', 0],
    ['Latin words split at any white space', 'one  two\nthree\tfour', 4],
    ['Latin directly followed by CJK', 'Hello世界', 3],
    ['CJK between Latin words and digits', '中文 text 123', 4],
    ['full-width punctuation between CJK runs', '你好，世界。', 6],
    ['kana and Hangul as one word per character', 'ひらカタ 한국', 6],
    ['CJK extension A and compatibility ideographs', '\u3400\uf900', 2],
    ['a character outside the BMP is not CJK here', '𠀀 word', 2],
    ['Markdown syntax counts as words', '# Title\n\n- item', 4],
  ])('%s', (_name, text, expected) => {
    expect(countWords(text)).toBe(expected);
  });
});

describe('readingMinutes', () => {
  it.each([
    [0, 'zh', 1],
    [0, 'en', 1],
    [400, 'zh', 1],
    [401, 'zh', 2],
    [200, 'en', 1],
    [201, 'en', 2],
    [1000, 'en', 5],
  ] as const)('%i words in %s read in %i minutes', (words, locale, expected) => {
    expect(readingMinutes(words, locale)).toBe(expected);
  });
});

describe('documentStats', () => {
  it('gives an empty document 0 words, 0 characters, 1 line and 1 minute', () => {
    expect(documentStats('', 'en')).toEqual({ words: 0, chars: 0, lines: 1, readMin: 1 });
  });

  it('counts characters in UTF-16 code units and lines at line feeds', () => {
    expect(documentStats('a😀\nb\n', 'zh')).toEqual({ words: 2, chars: 6, lines: 3, readMin: 1 });
  });
});
