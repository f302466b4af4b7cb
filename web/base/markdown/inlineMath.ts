// Formulas between dollar signs, read by one rule wherever a document is
// shown: the editor's live preview scans its text with `findMath`, the
// export's parser asks the same two questions (`opensInlineMath`,
// `closesInlineMath`) at each dollar it meets. Dollars in prose ("$5 and
// $10", "$HOME to $PATH") thereby read as text in both.

export interface MathMatch {
  from: number;
  to: number;
  tex: string;
  /** A "$$" pair standing on whole lines: drawn as a block. */
  block: boolean;
}

const space = 32;
const lineFeed = 10;
const carriageReturn = 13;

/** Space, line feed and carriage return: what may not follow an opening or precede a closing "$". */
function isMathBlank(code: number): boolean {
  return code === space || code === lineFeed || code === carriageReturn;
}

/**
 * Whether a single "$" followed by the character `after` (NaN at the end of
 * the text) may open an inline formula: not before a blank or the end.
 */
export function opensInlineMath(after: number): boolean {
  return !Number.isNaN(after) && !isMathBlank(after);
}

/**
 * Whether a "$" between the characters `before` and `after` (NaN at the
 * end) closes the inline formula opened before it: not after a blank, and
 * not before a digit, so "$5 and $6" is no formula.
 */
export function closesInlineMath(before: number, after: number): boolean {
  return !isMathBlank(before) && !(after >= 48 && after <= 57);
}

/** Whether `from` starts a line of `text` and `to` ends one: a "$$" pair drawn as a block. */
export function standsOnWholeLines(text: string, from: number, to: number): boolean {
  const lineStart = from === 0 || text.charCodeAt(from - 1) === lineFeed;
  const lineEnd =
    to === text.length ||
    text.charCodeAt(to) === lineFeed ||
    text.charCodeAt(to) === carriageReturn;
  return lineStart && lineEnd;
}

/**
 * The formulas of `text`, left to right: a backslash escapes the next
 * character; "$$" pairs with the next "$$" (block when the pair stands on
 * whole lines, else inline); a single "$" not followed by a blank pairs with
 * the next "$" on its line that follows no blank and precedes no digit, so
 * "$5 and $6" and "$ x$" are no formulas. `skipped` drops a match (and the
 * scan continues after it).
 */
export function findMath(
  text: string,
  skipped: (from: number, to: number) => boolean = () => false,
): MathMatch[] {
  const found: MathMatch[] = [];
  const nextSpecial = specialFinder(text);
  let i = 0;
  while (i < text.length) {
    const c = text.charCodeAt(i);
    if (c === 92 /* \ */) {
      i += 2;
      continue;
    }
    if (c !== 36 /* $ */) {
      // Jump to the next character that matters.
      i = nextSpecial(i + 1);
      continue;
    }
    if (text.charCodeAt(i + 1) === 36) {
      const close = text.indexOf('$$', i + 2);
      if (close === -1) {
        i += 2;
        continue;
      }
      const to = close + 2;
      const match: MathMatch = {
        from: i,
        to,
        tex: text.slice(i + 2, close).trim(),
        block: standsOnWholeLines(text, i, to),
      };
      if (!skipped(match.from, match.to)) found.push(match);
      i = to;
      continue;
    }
    if (!opensInlineMath(text.charCodeAt(i + 1))) {
      i += 1;
      continue;
    }
    let close = -1;
    for (let j = i + 1; j < text.length; j++) {
      const d = text.charCodeAt(j);
      if (d === 10) break;
      if (d === 92) {
        j += 1;
        continue;
      }
      if (d === 36) {
        close = j;
        break;
      }
    }
    if (close === -1 || !closesInlineMath(text.charCodeAt(close - 1), text.charCodeAt(close + 1))) {
      i += 1;
      continue;
    }
    const match: MathMatch = {
      from: i,
      to: close + 1,
      tex: text.slice(i + 1, close).trim(),
      block: false,
    };
    if (!skipped(match.from, match.to)) found.push(match);
    i = close + 1;
  }
  return found;
}

/**
 * For `text`, a function giving the first dollar sign or backslash at or after a
 * position (the text's length when none). The native search skips the prose
 * between them, which a loop over every character of a long text does not;
 * each character's next occurrence is kept until passed, so the text is
 * searched once for each.
 */
function specialFinder(text: string): (from: number) => number {
  let dollar = -2;
  let backslash = -2;
  return (from) => {
    if (dollar !== -1 && dollar < from) dollar = text.indexOf('$', from);
    if (backslash !== -1 && backslash < from) backslash = text.indexOf('\\', from);
    if (dollar === -1) return backslash === -1 ? text.length : backslash;
    return backslash === -1 ? dollar : Math.min(dollar, backslash);
  };
}
