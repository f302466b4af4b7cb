// Word, character and line counts of a document and its reading time, as
// the status bar shows them. Plain functions, recomputed by the App once per
// change of the active document's text or the interface language.
import type { Locale } from '../app/messages';

export interface DocumentStats {
  words: number;
  chars: number;
  lines: number;
  readMin: number;
}

// CJK ideographs (with extension A and the compatibility block), hiragana and
// katakana, and Hangul syllables: each such character counts as one word,
// since these scripts do not separate words with spaces.
const cjkRanges: readonly (readonly [number, number])[] = [
  [0x4e00, 0x9fff],
  [0x3400, 0x4dbf],
  [0xf900, 0xfaff],
  [0x3040, 0x30ff],
  [0xac00, 0xd7af],
];

const cjkRun = /[\u4e00-\u9fff\u3400-\u4dbf\uf900-\ufaff\u3040-\u30ff\uac00-\ud7af]+/g;

function isCjk(codePoint: number): boolean {
  return cjkRanges.some(([low, high]) => codePoint >= low && codePoint <= high);
}

/**
 * Counts words: every CJK character is one word, and the rest is split at
 * white space once each run of CJK characters has been replaced by a space.
 * So "Hello世界" counts 3 and "你好，世界。" counts 6 (the full-width
 * punctuation stands alone between the runs). Blank text counts 0.
 */
export function countWords(text: string): number {
  const trimmed = text.trim();
  if (trimmed === '') return 0;
  let cjk = 0;
  for (const char of trimmed) {
    if (isCjk(char.codePointAt(0)!)) cjk += 1;
  }
  const rest = trimmed.replace(cjkRun, ' ').trim();
  const others = rest === '' ? 0 : rest.split(/\s+/).filter((piece) => piece !== '').length;
  return cjk + others;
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
  const words = countWords(text);
  return {
    words,
    chars: text.length,
    lines: text.split('\n').length,
    readMin: readingMinutes(words, locale),
  };
}
