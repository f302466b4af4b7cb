// A line of dashes right under a GitHub table ends the table. The Markdown
// parser offers every line of a leaf block to the setext heading reader
// too, which takes "---" under a table's rows as the underline of a level-2
// heading spanning the whole table (styled and outlined as a heading).
// GitHub reads such a line as a thematic break, which may interrupt a
// table; so the table ends before it and the line is parsed as a block of
// its own (a rule).
import type { BlockContext, LeafBlock, Line, MarkdownConfig } from '@lezer/markdown';

const dash = 45;

/**
 * Whether the leaf block has been recognised as a table. The table reader
 * keeps the rows it has read on its state object (an array once the header
 * and delimiter rows matched, false or null otherwise); nothing else of a
 * leaf tells a table from a paragraph before the leaf ends.
 */
function leafIsTable(leaf: LeafBlock): boolean {
  return leaf.parsers.some((parser) => Array.isArray((parser as { rows?: unknown }).rows));
}

/** Whether the rest of the line from `line.pos` is dashes, then optional blanks. */
function isDashUnderline(line: Line): boolean {
  if (line.next !== dash) return false;
  return /^-+[ \t]*$/.test(line.text.slice(line.pos));
}

export const tableRuleSyntax: MarkdownConfig = {
  parseBlock: [
    {
      name: 'TableEndsAtRule',
      endLeaf: (_cx: BlockContext, line: Line, leaf: LeafBlock) =>
        isDashUnderline(line) && leafIsTable(leaf),
      before: 'SetextHeading',
    },
  ],
};
