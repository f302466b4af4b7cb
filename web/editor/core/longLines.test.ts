import { ensureSyntaxTree } from '@codemirror/language';
import { EditorState } from '@codemirror/state';
import type { Tree } from '@lezer/common';
import { MarkdownParser } from '@lezer/markdown';
import { describe, expect, it } from 'vitest';
import { chunkTargetLength, longLineCutLength, type ChunkedMarkdownParser } from './chunkedParser';
import { inlineWindowEnd, inlineWindowLength, longInlineLength } from './longInline';
import { editorMarkdown } from './markdownSupport';

const chunked = editorMarkdown().language.parser as ChunkedMarkdownParser;
const inner = chunked.inner;

/** Plain words (no inline syntax) to `length` characters, starting with a letter. */
function words(length: number, seed = 1): string {
  const vocabulary = ['alpha', 'beta', 'gamma', 'delta', 'epsilon', 'zeta', 'eta', 'theta'];
  const parts: string[] = [];
  let size = 0;
  for (let i = seed; size < length; i += 1) {
    const word = vocabulary[(i * 7 + seed) % vocabulary.length];
    parts.push(word);
    size += word.length + 1;
  }
  return parts.join(' ');
}

/**
 * Every named node as "Name from-to", with the pieces of a paragraph that
 * was parsed in pieces (adjacent paragraphs, one ending where the next
 * starts) read as one paragraph.
 */
function mergedStructure(tree: Tree): string[] {
  const nodes: { name: string; from: number; to: number }[] = [];
  tree.iterate({
    enter: (node) => {
      const last = nodes[nodes.length - 1];
      if (node.name === 'Paragraph' && last?.name === 'Paragraph' && last.to === node.from)
        last.to = node.to;
      else nodes.push({ name: node.name, from: node.from, to: node.to });
    },
  });
  return nodes.map((node) => `${node.name} ${node.from}-${node.to}`);
}

function paragraphCount(tree: Tree): number {
  let count = 0;
  tree.iterate({ enter: (node) => void (node.name === 'Paragraph' && (count += 1)) });
  return count;
}

const long = words(longLineCutLength * 3);
/** Short paragraphs, enough that documents with them are parsed in chunks. */
const intro = `# Title\n\n${Array.from({ length: 1500 }, (_, i) => `Paragraph ${i} of the introduction.`).join('\n\n')}\n\n`;

describe('parsing a document with an over-long line', { timeout: 60_000 }, () => {
  // Each document holds a line of about 200 KB; the chunked parse must give
  // the blocks a whole-document parse gives, whether or not the line may be
  // cut in pieces there.
  const cases: [string, string, boolean][] = [
    ['the line alone', long, true],
    ['the line alone, ending with a line break', `${long}\n`, true],
    ['after other blocks', `${intro}${long}\n\nAfter it.\n`, true],
    ['after front matter', `---\ntitle: x\n---\n${long}\n`, true],
    ['in a quote', `${intro}> ${long}\n\nafter\n`, false],
    ['in a list item', `${intro}- ${long}\n- next\n`, false],
    ['in a fenced code block', `${intro}\`\`\`\n\n${long}\n\n\`\`\`\n\nafter\n`, false],
    ['in an HTML comment', `${intro}<!--\n\n${long}\n\n-->\n\nafter\n`, false],
    ['above a setext underline', `${intro}${long}\n===\n\nafter\n`, false],
    ['above a lazy continuation line', `${intro}${long}\nmore of the paragraph\n`, true],
    ['above a list item', `${intro}${long}\n- item\n`, true],
    ['above a table delimiter row', `${intro}${long}\n| --- |\n`, false],
    ['above a dash underline', `${intro}${long}\n---\n`, false],
    ['right under a heading', `# Heading\n${long}\n`, false],
    ['starting with a digit', `${intro}1${long}\n`, false],
    ['without spaces', `${intro}${'x'.repeat(longLineCutLength * 2)}\n`, false],
  ];

  it.each(cases)('%s: the same blocks as a whole parse', (_label, text, inPieces) => {
    const tree = chunked.parse(text);
    expect(mergedStructure(tree)).toEqual(mergedStructure(inner.parse(text)));
    const pieces = paragraphCount(tree) > paragraphCount(inner.parse(text));
    expect(pieces, 'the line is parsed in pieces').toBe(inPieces);
  });

  it('cuts only after a space and before a letter, about every chunk length', () => {
    const tree = chunked.parse(long);
    const starts: number[] = [];
    tree.iterate({ enter: (node) => void (node.name === 'Paragraph' && starts.push(node.from)) });
    for (const [i, start] of starts.slice(1).entries()) {
      expect(long[start - 1]).toBe(' ');
      expect(long[start]).toMatch(/[a-z]/);
      expect(start - starts[i]).toBeGreaterThanOrEqual(chunkTargetLength);
    }
    expect(starts.length).toBeGreaterThan(long.length / (chunkTargetLength * 2));
  });

  // Edits that change what the long line is (a heading, code, part of a
  // setext heading or of the paragraph above) or where it may be cut.
  const edits: [string, (text: string) => { from: number; to?: number; insert?: string }][] = [
    ['a heading mark at its start', (t) => ({ from: t.indexOf(long), insert: '# ' })],
    [
      'a setext underline below it',
      (t) => ({ from: t.indexOf(long) + long.length, insert: '\n===' }),
    ],
    ['a lazy line below it', (t) => ({ from: t.indexOf(long) + long.length, insert: '\nlazy' })],
    [
      'a line break typed at its end',
      (t) => ({ from: t.indexOf(long) + long.length, insert: '\n' }),
    ],
    [
      'a dash underline below it',
      (t) => ({ from: t.indexOf(long) + long.length + 1, insert: '---\n' }),
    ],
    [
      'the blank line above it removed',
      (t) => ({ from: t.indexOf(long) - 1, to: t.indexOf(long) }),
    ],
    ['a fence opened above it', (t) => ({ from: t.indexOf(long) - 1, insert: '\n```\n' })],
    ['a word typed in its middle', (t) => ({ from: t.indexOf(long) + 100_001, insert: 'word ' })],
    [
      'spaces removed in its middle',
      (t) => ({ from: t.indexOf(long) + 90_000, to: t.indexOf(long) + 110_000 }),
    ],
    ['a line break in its middle', (t) => ({ from: t.indexOf(long) + 100_000, insert: '\n\n' })],
    [
      'its end deleted',
      (t) => ({ from: t.indexOf(long) + 150_000, to: t.indexOf(long) + long.length }),
    ],
  ];

  it.each(edits)('after %s, the editor tree equals a whole parse', (_label, edit) => {
    const text = `${intro}${long}\n\nAfter it.\n`;
    let state = EditorState.create({ doc: text, extensions: editorMarkdown() });
    ensureSyntaxTree(state, state.doc.length, 1e9);
    state = state.update({ changes: edit(text) }).state;
    const tree = ensureSyntaxTree(state, state.doc.length, 1e9)!;
    expect(mergedStructure(tree)).toEqual(mergedStructure(inner.parse(state.doc.toString())));
    expect(state.doc.length).toBe(tree.length);
  });
});

describe('inline parsing of over-long text in windows', () => {
  const base = 'a'.repeat(inlineWindowLength);
  it.each([
    ['short text ends at its end', 'short', 0, 5],
    ['cut after the first space past the window', `${base}bb cc dd`, 0, inlineWindowLength + 3],
    ['a line break wins over an earlier space', `${base}b c\nd e`, 0, inlineWindowLength + 4],
    [
      'text without spaces is cut at the search limit',
      'x'.repeat(inlineWindowLength * 2),
      0,
      inlineWindowLength + 2048,
    ],
    ['a window from the middle', `xx${base}b c`, 2, inlineWindowLength + 4],
  ])('%s', (_label, text, start, end) => {
    expect(inlineWindowEnd(text, start)).toBe(end);
  });

  it('finds every emphasis of a paragraph too long to parse whole, at its place', () => {
    // In a list item, so the line is not cut in chunks: the windows alone count.
    const unit = '*em* plain `code` ';
    const count = Math.ceil((longInlineLength * 3) / unit.length);
    const text = `- ${unit.repeat(count)}\n`;
    const parser = inner as MarkdownParser;
    const found: number[] = [];
    parser.parse(text).iterate({
      enter: (node) => void (node.name === 'Emphasis' && found.push(node.from)),
    });
    expect(found).toHaveLength(count);
    expect(found.every((from, i) => from === 2 + i * unit.length)).toBe(true);
  });
});
