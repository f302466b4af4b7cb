// Word and line-feed counts of a text, computable piece by piece: each
// piece's summary says how its edges meet its neighbours, so the counts of
// a long text can be kept from summaries of its unchanged pieces and only
// the changed ones counted again. The status bar's figures are built on it.

/** What counting one piece of text yields. */
export interface TextCounts {
  /** UTF-16 units in the piece. */
  length: number;
  words: number;
  lineFeeds: number;
  /** The piece starts with a character that continues a word before it. */
  startsInWord: boolean;
  /** The piece ends inside a word that a following piece may continue. */
  endsInWord: boolean;
}

export const emptyCounts: TextCounts = {
  length: 0,
  words: 0,
  lineFeeds: 0,
  startsInWord: false,
  endsInWord: false,
};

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

/**
 * Counts one piece in one pass, without building strings: every CJK
 * character is one word, and the rest is split at white space, each run of
 * CJK characters also ending a word.
 */
export function countText(text: string): TextCounts {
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
  const first = text.length > 0 ? text.charCodeAt(0) : 0x20;
  return {
    length: text.length,
    words,
    lineFeeds,
    startsInWord: !isSpace(first) && !(first >= 0x3040 && isCjk(first)),
    endsInWord: inWord,
  };
}

/** The counts of `a` followed directly by `b`: a word across the seam counts once. */
export function joinCounts(a: TextCounts, b: TextCounts): TextCounts {
  if (a.length === 0) return b;
  if (b.length === 0) return a;
  return {
    length: a.length + b.length,
    words: a.words + b.words - (a.endsInWord && b.startsInWord ? 1 : 0),
    lineFeeds: a.lineFeeds + b.lineFeeds,
    startsInWord: a.startsInWord,
    // A piece that is one word from end to end carries on the word before it.
    endsInWord: b.endsInWord,
  };
}

/** The counts of one line feed, the seam between two lines. */
// Marked pure so that a chunk importing web/base for something else (the
// entry's bootstrap) does not carry the counting code for this constant.
export const lineFeedCounts: TextCounts = /* @__PURE__ */ countText('\n');
