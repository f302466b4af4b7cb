// Word, character and line counts of a document and its reading time, as
// the status bar shows them. Plain functions over one pass of the text (the
// counting itself is web/base/textCounts.ts); `useDocumentStats` decides
// when the App recomputes them, and takes the counts of a mounted editor's
// text from the editor, which keeps them per unchanged piece.
import type { Locale } from '../base/messages';
import { countText, type TextCounts } from '../base';

export interface DocumentStats {
  words: number;
  chars: number;
  lines: number;
  readMin: number;
}

/**
 * Counts words: every CJK character is one word, and the rest is split at
 * white space, each run of CJK characters also ending a word. So
 * "Hello世界" counts 3 and "你好，世界。" counts 6 (the full-width
 * punctuation stands alone between the runs). Blank text counts 0.
 */
export function countWords(text: string): number {
  return countText(text).words;
}

/**
 * Minutes to read `words`: 400 words a minute in the Chinese interface, 200
 * otherwise, rounded up, and never less than one minute.
 */
export function readingMinutes(words: number, locale: Locale): number {
  const perMinute = locale === 'zh' ? 400 : 200;
  return Math.max(1, Math.ceil(words / perMinute));
}

/** All four figures from a text's counts; an empty text has one line. */
export function statsFromCounts(counts: TextCounts, locale: Locale): DocumentStats {
  return {
    words: counts.words,
    chars: counts.length,
    lines: counts.lineFeeds + 1,
    readMin: readingMinutes(counts.words, locale),
  };
}

/** All four figures of a text; an empty text has one line. */
export function documentStats(text: string, locale: Locale): DocumentStats {
  return statsFromCounts(countText(text), locale);
}
