// Line formatting: lists, task lists, quotes and headings set or removed on
// every non-blank line of the selection, as one undoable edit that rewrites
// only the lines that change.
import type { EditorState, TransactionSpec } from '@codemirror/state';
import { EditorSelection } from '@codemirror/state';
import type { EditorView } from '@codemirror/view';

/** Line prefixes, matched against a line with its leading white space removed. */
export const linePrefixPatterns = {
  heading: /^#{1,6}\s+/,
  bullet: /^[-*+]\s+/,
  ordered: /^\d+[.)]\s+/,
  task: /^(?:[-*+]|\d+[.)])\s+\[[ xX]\]\s+/,
  quote: /^>\s?/,
} as const;

const stripOrder = [
  linePrefixPatterns.quote,
  linePrefixPatterns.heading,
  linePrefixPatterns.task,
  linePrefixPatterns.bullet,
  linePrefixPatterns.ordered,
];

/**
 * Splits a line into its leading white space and its text without the
 * quote, heading, task, bullet and ordered prefixes (each removed at most
 * once, in that order). An ordered item whose text starts with a bullet
 * marker keeps that marker, since the bullet is tried before the number.
 */
export function stripLinePrefix(line: string): { indent: string; content: string } {
  const indent = /^\s*/.exec(line)![0];
  let content = line.slice(indent.length);
  for (const pattern of stripOrder) content = content.replace(pattern, '');
  return { indent, content };
}

interface SelectedLine {
  from: number;
  to: number;
  text: string;
}

/** The non-blank lines from the selection's start line to its end line. */
function selectedLines(state: EditorState): SelectedLine[] {
  const { from, to } = state.selection.main;
  const doc = state.doc;
  const lines: SelectedLine[] = [];
  for (let number = doc.lineAt(from).number; number <= doc.lineAt(to).number; number += 1) {
    const line = doc.line(number);
    if (line.text.trim() !== '') lines.push({ from: line.from, to: line.to, text: line.text });
  }
  return lines;
}

/**
 * Changes replacing each line's prefix (what `stripLinePrefix` removes,
 * after the indent) by `next(content, index)`; lines whose prefix stays
 * are left out. Only prefixes are replaced, so the cursor keeps its place
 * in the text.
 */
function replacePrefixes(lines: SelectedLine[], next: (index: number) => string) {
  const changes = [];
  for (let index = 0; index < lines.length; index += 1) {
    const line = lines[index];
    const { indent, content } = stripLinePrefix(line.text);
    const from = line.from + indent.length;
    const to = line.to - content.length;
    const prefix = next(index);
    if (prefix !== line.text.slice(indent.length, line.text.length - content.length)) {
      changes.push({ from, to, insert: prefix });
    }
  }
  return changes;
}

/**
 * The edit that toggles a line prefix: on lines that all carry it (by
 * `pattern`), every prefix goes; otherwise each non-blank line gets
 * `marker` (for a numbered list its place among the non-blank lines, then
 * ". "). With only blank lines selected, the start line becomes the marker
 * and the cursor goes after it. Null when nothing changes.
 */
export function linePrefixChange(
  state: EditorState,
  marker: string,
  pattern: RegExp,
  numbered = false,
): TransactionSpec | null {
  const lines = selectedLines(state);
  if (lines.length === 0) {
    const line = state.doc.lineAt(state.selection.main.from);
    return {
      changes: { from: line.from, to: line.to, insert: marker },
      selection: EditorSelection.cursor(line.from + marker.length),
    };
  }
  const off = lines.every((line) => pattern.test(line.text.trimStart()));
  const changes = replacePrefixes(lines, (index) =>
    off ? '' : numbered ? `${index + 1}. ` : marker,
  );
  return changes.length ? { changes } : null;
}

/**
 * The edit that sets heading level `level` (0 for a paragraph) on the
 * selection's non-blank lines; every line prefix is removed first. When the
 * level is above 0 and every line already has exactly that level, the
 * headings are removed. Null when nothing changes.
 */
export function headingLevelChange(state: EditorState, level: number): TransactionSpec | null {
  const lines = selectedLines(state);
  if (lines.length === 0) return null;
  const exact = new RegExp(`^#{${level}}\\s`);
  const off = level > 0 && lines.every((line) => exact.test(line.text.trimStart()));
  const prefix = level > 0 && !off ? `${'#'.repeat(level)} ` : '';
  const changes = replacePrefixes(lines, () => prefix);
  return changes.length ? { changes } : null;
}

function apply(view: EditorView, transaction: TransactionSpec | null): void {
  if (transaction) view.dispatch(transaction, { userEvent: 'input.format', scrollIntoView: true });
}

/** Toggles a line prefix on the selected lines (see `linePrefixChange`). */
export function toggleLinePrefix(
  view: EditorView,
  marker: string,
  pattern: RegExp,
  numbered = false,
): void {
  apply(view, linePrefixChange(view.state, marker, pattern, numbered));
}

/** Sets (or toggles off) a heading level on the selected lines (see `headingLevelChange`). */
export function setHeadingLevel(view: EditorView, level: number): void {
  apply(view, headingLevelChange(view.state, level));
}
