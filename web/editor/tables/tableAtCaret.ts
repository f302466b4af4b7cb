// Finding the table whose Markdown holds a position, from the syntax tree
// around that position only (never the whole document, never a forced
// parse), and the row and column of the cell holding the caret.
import { ensureSyntaxTree, syntaxTree, syntaxTreeAvailable } from '@codemirror/language';
import type { EditorState } from '@codemirror/state';
import type { SyntaxNode } from '@lezer/common';
import { isDelimiterRow } from './tableData';

export interface TableRange {
  from: number;
  to: number;
}

function tableIn(tree: ReturnType<typeof syntaxTree>, pos: number): TableRange | null {
  for (const side of [1, -1] as const) {
    for (let node: SyntaxNode | null = tree.resolveInner(pos, side); node; node = node.parent) {
      if (node.name === 'Table') return { from: node.from, to: node.to };
    }
  }
  return null;
}

/** How long a command may spend parsing the text at the caret that the parser has not reached yet. */
const commandParseBudgetMs = 30;

/**
 * The range of the table node around `pos` (inclusive at both ends), or
 * null. Only the tree already parsed is read, so this costs the same in any
 * document size. With `parseToCaret` (a command the user ran, not a caret
 * move), text up to the end of the caret's line that the parser has not
 * reached yet (right after an edit) is parsed first, for a few
 * milliseconds at most.
 */
export function tableAt(state: EditorState, pos: number, parseToCaret = false): TableRange | null {
  const found = tableIn(syntaxTree(state), pos);
  if (found || !parseToCaret) return found;
  const upto = state.doc.lineAt(pos).to;
  if (syntaxTreeAvailable(state, upto)) return null;
  const tree = ensureSyntaxTree(state, upto, commandParseBudgetMs);
  return tree ? tableIn(tree, pos) : null;
}

/** True when the range starts at a line start and ends at a line end (a table drawn as a widget). */
export function isWholeLineTable(state: EditorState, range: TableRange): boolean {
  const { doc } = state;
  return doc.lineAt(range.from).from === range.from && doc.lineAt(range.to).to === range.to;
}

/**
 * The column of the cell holding `offset` in a row line: cells are cut at
 * unescaped pipes after leading blanks and an optional leading pipe; the
 * first cell runs up to its closing pipe, every other cell from just after
 * its opening pipe up to and including its closing one; after the last
 * pipe the caret belongs to the last cell.
 */
export function columnAtOffset(line: string, offset: number): number {
  let i = 0;
  while (i < line.length && (line[i] === ' ' || line[i] === '\t')) i++;
  if (line[i] === '|') i++;
  const closers: number[] = [];
  for (let j = i; j < line.length; j++) {
    if (line[j] === '\\' && line[j + 1] === '|') {
      j++;
      continue;
    }
    if (line[j] === '|') closers.push(j);
  }
  // A line ending in its closing pipe has one cell fewer than pipes after the opening one.
  const trailing = line.slice(closers[closers.length - 1] + 1 || line.length).trim() === '';
  const cellCount = Math.max(1, trailing ? closers.length : closers.length + 1);
  for (let col = 0; col < closers.length; col++) {
    if (offset <= closers[col]) return Math.min(col, cellCount - 1);
  }
  return cellCount - 1;
}

/**
 * The table at the caret with the caret's row (header 0, body rows from 1)
 * and column; null outside a table or on its delimiter row.
 */
export function tableCellAtCaret(
  state: EditorState,
  pos: number,
): { range: TableRange; row: number; col: number } | null {
  const range = tableAt(state, pos, true);
  if (!range) return null;
  const { doc } = state;
  const first = doc.lineAt(range.from);
  const line = doc.lineAt(pos);
  const hasDelimiter = first.number < doc.lines && isDelimiterRow(doc.line(first.number + 1).text);
  const distance = line.number - first.number;
  if (hasDelimiter && distance === 1) return null;
  const row = hasDelimiter && distance > 1 ? distance - 1 : distance;
  return { range, row, col: columnAtOffset(line.text, pos - line.from) };
}
