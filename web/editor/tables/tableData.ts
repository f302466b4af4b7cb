// The table model shared by the widget, the editor actions and the source
// keys: reading a GitHub-flavoured Markdown table into header, body rows and
// column alignments, writing it back in one normalised form, and the
// per-cell alignment marker kept as an HTML comment at a cell's start.
import type { Text } from '@codemirror/state';

export type TableAlign = 'left' | 'center' | 'right';

/** A table's cells, unescaped ("|" is a plain pipe); line breaks are "<br>" in stored text. */
export interface TableData {
  header: string[];
  rows: string[][];
  aligns: TableAlign[];
}

const markerPattern = /^<!--vorlane-align:(left|center|right)-->\s*/;

/** A cell's own alignment (from its marker) and its content without the marker. */
export function readCellAlign(text: string): { align: TableAlign | null; content: string } {
  const trimmed = text.trim();
  const match = markerPattern.exec(trimmed);
  if (!match) return { align: null, content: trimmed };
  return { align: match[1] as TableAlign, content: trimmed.slice(match[0].length) };
}

/** The stored text of a cell with its own alignment: the marker directly before the content. */
export function withCellAlign(content: string, align: TableAlign | null): string {
  return align ? `<!--vorlane-align:${align}-->${content}` : content;
}

/** The column count: the widest of header, alignments and rows, at least 1. */
export function columnCount(data: TableData): number {
  let count = Math.max(1, data.header.length, data.aligns.length);
  for (const row of data.rows) count = Math.max(count, row.length);
  return count;
}

function padded<T>(list: readonly T[], length: number, fill: T): T[] {
  const out = list.slice(0, Math.max(list.length, length));
  while (out.length < length) out.push(fill);
  return out;
}

/** A copy with every list padded to the column count (empty cells, "left" alignments). */
export function padTable(data: TableData): TableData {
  const count = columnCount(data);
  return {
    header: padded(data.header, count, ''),
    rows: data.rows.map((row) => padded(row, count, '')),
    aligns: padded(data.aligns, count, 'left'),
  };
}

/**
 * The cells of a row line: trimmed, one leading and one trailing pipe
 * removed (a trailing pipe after a backslash is the last cell's escaped
 * pipe and stays), cut at every pipe not preceded by a backslash; "\|"
 * becomes "|" and each cell is trimmed.
 */
export function splitTableRow(line: string): string[] {
  let text = line.trim();
  if (text.startsWith('|')) text = text.slice(1);
  if (text.endsWith('|') && !text.endsWith('\\|')) text = text.slice(0, -1);
  const cells: string[] = [];
  let current = '';
  for (let i = 0; i < text.length; i++) {
    const ch = text[i];
    if (ch === '\\' && text[i + 1] === '|') {
      current += '|';
      i++;
    } else if (ch === '|') {
      cells.push(current.trim());
      current = '';
    } else current += ch;
  }
  cells.push(current.trim());
  return cells;
}

const delimiterRow = /^\|?(\s*:?-+:?\s*\|)+(\s*:?-+:?\s*)?\|?\s*$/;

/** True when a (trimmed) line is a delimiter row giving the column alignments. */
export function isDelimiterRow(line: string): boolean {
  return delimiterRow.test(line.trim());
}

function delimiterAligns(line: string): TableAlign[] {
  let text = line.trim();
  if (text.startsWith('|')) text = text.slice(1);
  if (text.endsWith('|')) text = text.slice(0, -1);
  return text.split('|').map((piece) => {
    const p = piece.trim();
    if (p.startsWith(':') && p.endsWith(':') && p.length > 1) return 'center';
    if (p.endsWith(':')) return 'right';
    return 'left';
  });
}

/** Reads a table's Markdown text; fewer than two non-blank lines give an empty table. */
export function parseTableText(markdown: string): TableData {
  const lines = markdown.split(/\r\n|\r|\n/).filter((line) => line.trim() !== '');
  if (lines.length < 2) return { header: [], rows: [], aligns: [] };
  const header = splitTableRow(lines[0]);
  const hasDelimiter = isDelimiterRow(lines[1]);
  const aligns = hasDelimiter ? delimiterAligns(lines[1]) : [];
  const rows = lines.slice(hasDelimiter ? 2 : 1).map(splitTableRow);
  return padTable({ header, rows, aligns });
}

/** Reads the table in `range` of the document. */
export function parseTable(range: { from: number; to: number }, doc: Text): TableData {
  return parseTableText(doc.sliceString(range.from, range.to));
}

function escapeCell(text: string): string {
  return text
    .replace(/\|/g, '\\|')
    .replace(/\r\n|\r|\n/g, '<br>')
    .trim();
}

const delimiterOf: Record<TableAlign, string> = { left: '---', center: ':---:', right: '---:' };

/**
 * The Markdown of a table: "| a | b |" rows, the delimiter row from the
 * alignments, body rows; cells escaped ("|" as "\|", line breaks as
 * "<br>") and padded to the column count; no line feed after the last row.
 */
export function serializeTable(
  header: readonly string[],
  rows: readonly (readonly string[])[],
  aligns: readonly TableAlign[],
): string {
  const data = padTable({
    header: [...header],
    rows: rows.map((r) => [...r]),
    aligns: [...aligns],
  });
  const line = (cells: string[]) => `| ${cells.join(' | ')} |`;
  return [
    line(data.header.map(escapeCell)),
    line(data.aligns.map((align) => delimiterOf[align] ?? '---')),
    ...data.rows.map((row) => line(row.map(escapeCell))),
  ].join('\n');
}
