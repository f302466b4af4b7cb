// @vitest-environment jsdom
import { act, cleanup, renderHook } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { countWords, documentStats, readingMinutes } from './documentStats';
import { countText } from '../base';
import { useDocumentStore, registerTabEditor } from '../workspace';
import { stubEditor } from '../workspace/testEditor';
import {
  deferredStatsDelayMs,
  deferredStatsLength,
  tabDocumentStats,
  useDocumentStats,
} from './useDocumentStats';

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
    [
      'ideographic, no-break and other Unicode spaces separate words',
      'a\u3000b\u00a0c\u2009d\ufeffe',
      5,
    ],
    ['a CJK run ends a Latin word on both sides', 'ab中cd', 3],
  ])('%s', (_name, text, expected) => {
    expect(countWords(text)).toBe(expected);
  });
});

describe('countWords against its definition', () => {
  // The definition: each CJK character is a word; the rest, with every CJK
  // run replaced by a space, splits into words at JavaScript white space.
  const cjkRun = /[\u4e00-\u9fff\u3400-\u4dbf\uf900-\ufaff\u3040-\u30ff\uac00-\ud7af]+/g;
  function byDefinition(text: string): number {
    const cjk = (text.match(cjkRun) ?? []).join('').length;
    const rest = text.replace(cjkRun, ' ').trim();
    return cjk + (rest === '' ? 0 : rest.split(/\s+/).length);
  }

  it('agrees on random mixes of scripts, punctuation and every kind of white space', () => {
    const alphabet = [
      ...'ab1#-，。中文かカ한𠀀😀',
      ' ',
      '\n',
      '\t',
      '\u3000',
      '\u00a0',
      '\u2028',
      '\ufeff',
      '\u200b',
    ];
    let seed = 11;
    const random = (n: number) => {
      seed = (seed * 1103515245 + 12345) % 2147483648;
      return seed % n;
    };
    for (let round = 0; round < 500; round += 1) {
      let text = '';
      for (let i = random(40); i > 0; i -= 1) text += alphabet[random(alphabet.length)];
      expect(countWords(text), JSON.stringify(text)).toBe(byDefinition(text));
    }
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

describe('useDocumentStats', () => {
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
  });

  it('counts a small text on every change', () => {
    const { result, rerender } = renderHook(({ text }) => useDocumentStats(text, 'en'), {
      initialProps: { text: 'one two' },
    });
    expect(result.current.words).toBe(2);
    rerender({ text: 'one two three' });
    expect(result.current.words).toBe(3);
  });

  it('counts a large text at once, then again only after typing pauses', () => {
    vi.useFakeTimers();
    const large = 'word '.repeat(deferredStatsLength / 5 + 1);
    const { result, rerender } = renderHook(({ text }) => useDocumentStats(text, 'en'), {
      initialProps: { text: large },
    });
    const words = result.current.words;
    expect(words).toBe(deferredStatsLength / 5 + 1);
    rerender({ text: large + 'more ' });
    rerender({ text: large + 'more more ' });
    expect(result.current.words).toBe(words);
    act(() => vi.advanceTimersByTime(deferredStatsDelayMs));
    expect(result.current.words).toBe(words + 2);
  });
});

describe('tabDocumentStats', () => {
  it("takes the tab editor's counts while it holds the text, else counts the text", () => {
    const held = 'one two three';
    const unregister = registerTabEditor(
      'tab-1',
      stubEditor({
        textCounts: (text) => (text === held ? { ...countText(held), words: 99 } : null),
      }),
    );
    try {
      expect(tabDocumentStats('tab-1', held, 'en')).toMatchObject({ words: 99, chars: 13 });
      expect(tabDocumentStats('tab-1', 'another text', 'en')?.words).toBe(2);
      expect(tabDocumentStats('tab-2', held, 'en')?.words).toBe(3);
    } finally {
      unregister();
    }
  });

  it('counts nothing while the tab’s editor holds an edit not yet reported, and the hook keeps its figures', () => {
    vi.useFakeTimers();
    let unreported = false;
    const unregister = registerTabEditor(
      useDocumentStore.getState().activeId,
      stubEditor({ hasUnreportedEdit: () => unreported }),
    );
    try {
      const large = 'word '.repeat(deferredStatsLength / 5 + 10);
      const { result, rerender } = renderHook(({ text }) => useDocumentStats(text, 'en'), {
        initialProps: { text: large },
      });
      const words = result.current.words;
      unreported = true;
      expect(tabDocumentStats(useDocumentStore.getState().activeId, 'one two', 'en')).toBeNull();
      expect(tabDocumentStats('another-tab', 'one two', 'en')?.words).toBe(2);
      rerender({ text: large + 'more ' });
      act(() => vi.advanceTimersByTime(deferredStatsDelayMs));
      expect(result.current.words).toBe(words);
      unreported = false;
      rerender({ text: large + 'more more ' });
      act(() => vi.advanceTimersByTime(deferredStatsDelayMs));
      expect(result.current.words).toBe(words + 2);
    } finally {
      unregister();
      vi.useRealTimers();
    }
  });
});
