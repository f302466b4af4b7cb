// The text scans of the live preview that the syntax tree does not answer:
// formulas between dollar signs, "==highlight==", footnote references and
// definitions, and task boxes written without a list marker. Each works on
// a piece of text and reports ranges relative to it; the caller offsets them
// and drops those inside code.

export interface MathMatch {
  from: number;
  to: number;
  tex: string;
  /** A "$$" pair standing on whole lines: drawn as a block. */
  block: boolean;
}

function isLineStart(text: string, pos: number): boolean {
  return pos === 0 || text.charCodeAt(pos - 1) === 10;
}

function isLineEnd(text: string, pos: number): boolean {
  return pos === text.length || text.charCodeAt(pos) === 10 || text.charCodeAt(pos) === 13;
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
  let i = 0;
  while (i < text.length) {
    const c = text.charCodeAt(i);
    if (c === 92 /* \ */) {
      i += 2;
      continue;
    }
    if (c !== 36 /* $ */) {
      // Jump to the next character that matters.
      const next = nextSpecial(text, i + 1);
      i = next;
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
        block: isLineStart(text, i) && isLineEnd(text, to),
      };
      if (!skipped(match.from, match.to)) found.push(match);
      i = to;
      continue;
    }
    const after = text.charCodeAt(i + 1);
    if (i + 1 >= text.length || after === 32 || after === 10 || after === 13) {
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
    if (close === -1) {
      i += 1;
      continue;
    }
    const before = text.charCodeAt(close - 1);
    const next = text.charCodeAt(close + 1);
    if (before === 32 || before === 10 || before === 13 || (next >= 48 && next <= 57)) {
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

function nextSpecial(text: string, from: number): number {
  for (let i = from; i < text.length; i++) {
    const c = text.charCodeAt(i);
    if (c === 36 || c === 92) return i;
  }
  return text.length;
}

export interface HighlightMatch {
  from: number;
  to: number;
}

/** Each "==text==" on one line (text without "=" or line feed). */
export function findHighlights(text: string): HighlightMatch[] {
  const found: HighlightMatch[] = [];
  if (!text.includes('==')) return found;
  const pattern = /==([^=\n]+?)==/g;
  for (let m = pattern.exec(text); m; m = pattern.exec(text)) {
    found.push({ from: m.index, to: m.index + m[0].length });
  }
  return found;
}

/** A task line without list marker: "[ ] text" / "[x] text". */
export const bareTaskPattern = /^(\s*(?:(?:[-*+]|\d+[.)])\s+)?)\[([ xX])\](\s|$)/;

/** Trims, folds runs of white space into one space and lower-cases a label. */
export function normalizeLabel(label: string): string {
  return label.trim().replace(/\s+/g, ' ').toLowerCase();
}

const footnoteDefinitionLine = /^\s{0,3}\[\^([^\]]+)\]:/;
export const footnoteDefinitionPattern = /^\s{0,3}\[\^([^\]]+)\]:\s*(.*)$/;

/**
 * Footnote numbers of a whole text: labels in order of their first
 * reference outside definition lines get 1, 2, …; labels seen only on
 * definition lines follow.
 */
export function footnoteNumbers(text: string): Map<string, number> {
  const numbers = new Map<string, number>();
  if (!text.includes('[^')) return numbers;
  const definitionsOnly: string[] = [];
  const pattern = /\[\^([^\]\n]+)\]/g;
  let lineStart = 0;
  let lineIsDefinition = false;
  let lineEnd = -1;
  for (let m = pattern.exec(text); m; m = pattern.exec(text)) {
    if (m.index > lineEnd) {
      lineStart = text.lastIndexOf('\n', m.index - 1) + 1;
      lineEnd = text.indexOf('\n', m.index);
      if (lineEnd === -1) lineEnd = text.length;
      lineIsDefinition = footnoteDefinitionLine.test(text.slice(lineStart, lineEnd));
    }
    const label = normalizeLabel(m[1]);
    if (lineIsDefinition) definitionsOnly.push(label);
    else if (!numbers.has(label)) numbers.set(label, numbers.size + 1);
  }
  for (const label of definitionsOnly)
    if (!numbers.has(label)) numbers.set(label, numbers.size + 1);
  return numbers;
}
