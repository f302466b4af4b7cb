// Case-insensitive finding with offsets on the original text. Lower-casing
// a whole string can change its length ("İ" becomes two code units), so
// offsets found in the lower-cased copy would mark the wrong characters.
// Here each character is lower-cased on its own, and every code unit of
// the folded text remembers where its character starts and ends in the
// original; a character whose lower case grows maps whole.

export interface FoldedText {
  folded: string;
  /** For each code unit of `folded`: the original offset of its character's start. */
  starts: Int32Array;
  /** For each code unit of `folded`: the original offset just after its character. */
  ends: Int32Array;
}

/** Whether lower-casing changes any length; most texts take the fast path. */
function foldKeepsLength(text: string, lower: string): boolean {
  return text.length === lower.length;
}

/** The lower-cased text with its map back to `text`. */
export function foldCase(text: string): FoldedText {
  const lower = text.toLowerCase();
  if (foldKeepsLength(text, lower) && !/[\u0130\u03a3]/.test(text)) {
    const starts = new Int32Array(lower.length);
    const ends = new Int32Array(lower.length);
    for (let i = 0; i < lower.length; i += 1) {
      starts[i] = i;
      ends[i] = i + 1;
    }
    return { folded: lower, starts, ends };
  }
  let folded = '';
  const starts: number[] = [];
  const ends: number[] = [];
  for (let i = 0; i < text.length;) {
    const code = text.codePointAt(i) ?? 0;
    const width = code > 0xffff ? 2 : 1;
    const piece = text.slice(i, i + width).toLowerCase();
    folded += piece;
    for (let k = 0; k < piece.length; k += 1) {
      starts.push(i);
      ends.push(i + width);
    }
    i += width;
  }
  return { folded, starts: Int32Array.from(starts), ends: Int32Array.from(ends) };
}

/** Lower-cases a query the same way (per character). */
export function foldQuery(query: string): string {
  return foldCase(query).folded;
}

/**
 * Every non-overlapping occurrence of `query` (already folded, not empty)
 * in the text, as original [start, end) offsets, at most `limit`.
 */
export function findFolded(
  text: FoldedText,
  query: string,
  limit = Number.POSITIVE_INFINITY,
): Array<[number, number]> {
  const found: Array<[number, number]> = [];
  if (query === '') return found;
  let from = 0;
  while (found.length < limit) {
    const index = text.folded.indexOf(query, from);
    if (index < 0) break;
    const last = index + query.length - 1;
    found.push([text.starts[index], text.ends[last]]);
    from = index + query.length;
  }
  return found;
}
