// Test support: random Markdown documents that mix the block constructs
// where scanners go wrong (fences of both characters and several lengths,
// indentation of zero to five columns, ATX and setext headings, lists,
// block quotes, indented code, HTML blocks, tables, front matter), and the
// headings of the document's top level as remark reads them.
import remarkFrontmatter from 'remark-frontmatter';
import remarkGfm from 'remark-gfm';
import remarkParse from 'remark-parse';
import { unified } from 'unified';
import { cleanHeadingText } from './headings';

/** A small deterministic generator (a linear congruential one), so failures repeat. */
export function seededRandom(seed: number): (n: number) => number {
  let state = seed >>> 0;
  return (n) => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return Math.floor((state / 2 ** 32) * n);
  };
}

const words = ['alpha', 'beta', 'gamma', 'delta', 'omega', 'tea', 'river', 'stone', '文档', 'zeta'];

/** Blocks of a generated document; each is one or more lines. */
function block(random: (n: number) => number, { tables, lazy }: DocumentOptions): string[] {
  // A quote's lazy continuation line carries no "> ".
  const lazyPrefix = lazy ? '' : '> ';
  const indent = () =>
    random(8) === 0 ? [' \t', '\t', '  \t '][random(3)] : ' '.repeat(random(6));
  const text = () =>
    Array.from({ length: 1 + random(3) }, () => words[random(words.length)]).join(' ');
  const fence = () => (random(2) === 0 ? '`' : '~').repeat(3 + random(3));
  switch (random(16)) {
    case 0:
    case 1: {
      // A fence with lines that look like headings and fences inside.
      const open = fence();
      const lines = [`${indent()}${open}${random(3) === 0 ? ' js' : ''}`];
      for (let i = random(4); i >= 0; i -= 1) {
        const inner = random(4);
        if (inner === 0) lines.push(`${indent()}# ${text()}`);
        else if (inner === 1) lines.push(`${indent()}${fence()}`);
        else if (inner === 2) lines.push('');
        else lines.push(`${indent()}${text()}`);
      }
      if (random(5) !== 0) lines.push(`${indent()}${open[0].repeat(open.length + random(3) - 1)}`);
      return lines;
    }
    case 2:
    case 3:
      return [`${indent()}${'#'.repeat(1 + random(7))} ${text()}${random(4) === 0 ? ' ##' : ''}`];
    case 4:
    case 5: {
      const lines = [`${' '.repeat(random(4))}${text()}`];
      if (random(3) === 0) lines.push(`${indent()}${text()}`);
      lines.push(`${indent()}${(random(2) === 0 ? '=' : '-').repeat(1 + random(4))}`);
      return lines;
    }
    case 6: {
      // A list, its items continued with varying indentation.
      const marker = ['-', '*', '1.', '1)'][random(4)];
      const lines: string[] = [];
      for (let i = random(3); i >= 0; i -= 1) {
        lines.push(`${' '.repeat(random(3))}${marker} ${random(4) === 0 ? '# ' : ''}${text()}`);
        const next = random(5);
        if (next === 0) lines.push('', `${indent()}${text()}`);
        else if (next === 1) lines.push(`${indent()}# ${text()}`);
        else if (next === 2) lines.push(`${indent()}${fence()}`, `${indent()}${text()}`);
        else if (next === 3) lines.push(`${indent()}${text()}`, `${indent()}---`);
      }
      return lines;
    }
    case 7: {
      const lines = [`> ${random(3) === 0 ? '# ' : ''}${text()}`];
      const next = random(4);
      if (next === 0) lines.push(`${lazyPrefix}${text()}`);
      else if (next === 1) lines.push(`> ${fence()}`, `> ${text()}`);
      else if (next === 2) lines.push(`${lazyPrefix}${indent()}===`);
      else lines.push(`>${indent()}${text()}`);
      return lines;
    }
    case 8:
      return [`    ${text()}`, random(2) === 0 ? '' : `      # ${text()}`];
    case 9:
      return [`${indent()}${['***', '---', '___', '- - -'][random(4)]}`];
    case 10:
      return random(2) === 0
        ? ['<div>', `# ${text()}`, '</div>']
        : ['<!--', '', `# ${text()}`, '-->'];
    case 12: {
      // An ordered list that starts at 2 cannot interrupt a paragraph.
      const lines = [`${' '.repeat(random(4))}${text()}`, `2) ${text()}`, `${indent()}===`];
      // Without laziness the paragraph is the top level's: nothing continues it lazily.
      return lazy ? lines : ['', `${text()}`, ...lines.slice(1)];
    }
    case 13: {
      // Nested lists and quotes, with headings and setext lines at several depths.
      const prefix = random(2) === 0 ? '' : '> ';
      const lines = [`${prefix}- ${text()}`, `${prefix}${' '.repeat(2 + random(3))}- ${text()}`];
      for (let i = random(3); i >= 0; i -= 1) {
        const depth = ' '.repeat(random(7));
        const kind = random(3);
        if (kind === 0) lines.push(`${prefix}${depth}# ${text()}`);
        else if (kind === 1)
          lines.push(`${prefix}${depth}${text()}`, `${prefix && lazyPrefix}${depth}---`);
        else lines.push('', `${random(2) === 0 ? prefix : ''}${depth}${text()}`);
      }
      return lines;
    }
    case 11:
      if (!tables) return [`${text()}`];
      return ['| a | b |', '| --- | --- |', `| ${text()} | x |`, random(2) === 0 ? '===' : '---'];
    default:
      return [`${indent()}${text()}`];
  }
}

export interface DocumentOptions {
  /** Tables, followed by a line of "===" or "---". */
  tables: boolean;
  /** Lines that continue the paragraph of a quote or list item lazily (without "> " or indentation). */
  lazy: boolean;
}

/**
 * A document of `blocks` random blocks, separated by a blank line or
 * nothing, some with front matter.
 */
export function generateDocument(
  random: (n: number) => number,
  blocks: number,
  options: DocumentOptions = { tables: true, lazy: true },
): string {
  const lines: string[] = [];
  const frontMatter = random(4) === 0;
  if (frontMatter) lines.push('---', `title: ${words[random(words.length)]}`, '---');
  for (let i = 0; i < blocks; i += 1) {
    const added = block(random, options);
    lines.push(...added);
    // A line right after a list or a quote may continue its paragraph lazily.
    const container = /^ {0,3}(?:>|[-*] |1[.)] )/.test(added[0]);
    if (random(3) !== 0 || (container && !options.lazy)) lines.push('');
  }
  // A "---" first line that opens no front matter would be remark's
  // front matter (which needs no key line), or confuse it about what
  // follows: such documents start with a paragraph instead.
  if (!frontMatter && lines[0].trim() === '---') lines.unshift('start');
  return lines.join('\n') + (random(2) === 0 ? '\n' : '');
}

const remark = unified().use(remarkParse).use(remarkGfm).use(remarkFrontmatter);

/** The part of remark's syntax tree these tests read. */
interface MdNode {
  type: string;
  depth?: number;
  value?: string;
  children?: MdNode[];
  position?: { start: { line: number } };
}

/** The text of a node: its own value or its children's texts, concatenated. */
function plainText(node: MdNode): string {
  return node.value ?? (node.children ?? []).map(plainText).join('');
}

/**
 * remark's headings of the document's top level (those directly under the
 * root), as "level line text" with the text cleaned as the outline cleans
 * it (`cleanHeadingText`) and its blank runs made one blank; headings
 * without text left out (the outline drops them).
 */
export function remarkTopLevelHeadings(text: string): string[] {
  const root = remark.parse(text) as MdNode;
  return (root.children ?? [])
    .filter((node) => node.type === 'heading')
    .map((node) => ({ node, text: cleanHeadingText(plainText(node)).replace(/\s+/g, ' ') }))
    .filter(({ text: headingText }) => headingText !== '')
    .map(
      ({ node, text: headingText }) => `${node.depth} ${node.position!.start.line} ${headingText}`,
    );
}

/** Headings in the form `remarkTopLevelHeadings` gives. */
export function headingSummary(
  headings: readonly { level: number; line: number; text: string }[],
): string[] {
  return headings.map((h) => `${h.level} ${h.line} ${h.text.replace(/\s+/g, ' ').trim()}`);
}
