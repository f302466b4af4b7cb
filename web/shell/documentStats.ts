// Word, character and line counts of a document and its reading time, as
// the status bar shows them. Plain functions over one pass of the text, fast
// enough for a multi-megabyte document; `useDocumentStats` decides when the
// App recomputes them.
import type { Locale } from '../base/messages';

export interface DocumentStats {
  words: number;
  chars: number;
  lines: number;
  readMin: number;
}

// CJK ideographs (with extension A and the compatibility block), hiragana and
// katakana, and Hangul syllables: each such character counts as one word,
// since these scripts do not separate words with spaces. All lie in the
// BMP, so one UTF-16 unit is one character here.
function isCjk(code: number): boolean {
  return (
    (code >= 0x4e00 && code <= 0x9fff) ||
    (code >= 0x3400 && code <= 0x4dbf) ||
    (code >= 0xf900 && code <= 0xfaff) ||
    (code >= 0x3040 && code <= 0x30ff) ||
    (code >= 0xac00 && code <= 0xd7af)
  );
}

/** The white space of JavaScript's `\s` and `trim`. */
function isSpace(code: number): boolean {
  if (code <= 0x20) return code === 0x20 || (code >= 0x09 && code <= 0x0d);
  if (code < 0xa0) return false;
  return (
    code === 0xa0 ||
    code === 0x1680 ||
    (code >= 0x2000 && code <= 0x200a) ||
    code === 0x2028 ||
    code === 0x2029 ||
    code === 0x202f ||
    code === 0x205f ||
    code === 0x3000 ||
    code === 0xfeff
  );
}

/** Words and line feeds of a text in one pass, without building strings. */
function scan(text: string): { words: number; lineFeeds: number } {
  let words = 0;
  let lineFeeds = 0;
  let inWord = false;
  for (let i = 0; i < text.length; i += 1) {
    const code = text.charCodeAt(i);
    if (code === 0x0a) lineFeeds += 1;
    if (code >= 0x3040 && isCjk(code)) {
      words += 1;
      inWord = false;
    } else if (isSpace(code)) {
      inWord = false;
    } else if (!inWord) {
      words += 1;
      inWord = true;
    }
  }
  return { words, lineFeeds };
}

/**
 * Counts words: every CJK character is one word, and the rest is split at
 * white space, each run of CJK characters also ending a word. So
 * "Hello世界" counts 3 and "你好，世界。" counts 6 (the full-width
 * punctuation stands alone between the runs). Blank text counts 0.
 */
export function countWords(text: string): number {
  return scan(text).words;
}

/**
 * Minutes to read `words`: 400 words a minute in the Chinese interface, 200
 * otherwise, rounded up, and never less than one minute.
 */
export function readingMinutes(words: number, locale: Locale): number {
  const perMinute = locale === 'zh' ? 400 : 200;
  return Math.max(1, Math.ceil(words / perMinute));
}

/** All four figures of a text; an empty text has one line. */
export function documentStats(text: string, locale: Locale): DocumentStats {
  const { words, lineFeeds } = scan(text);
  return {
    words,
    chars: text.length,
    lines: lineFeeds + 1,
    readMin: readingMinutes(words, locale),
  };
}
