// The text scans of the live preview that the syntax tree does not answer:
// "==highlight==", footnote references and definitions, and task boxes
// written without a list marker (formulas between dollar signs are found by
// web/base/markdown/inlineMath.ts, shared with the export). Each works on a
// piece of text and reports ranges relative to it; the caller offsets them
// and drops those inside code.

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

/**
 * Trims, folds runs of white space into one space and lower-cases a label.
 * A label of printable ASCII only (most are, and the preview asks for every
 * bracketed text it meets) has no white space to fold and skips the pattern.
 */
export function normalizeLabel(label: string): string {
  let plain = true;
  for (let i = 0; i < label.length && plain; i++) {
    const c = label.charCodeAt(i);
    plain = c > 32 && c < 127;
  }
  if (plain) return label.toLowerCase();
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
