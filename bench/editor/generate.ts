// A large, varied Markdown document for the editor benchmark: front matter,
// headings, paragraphs, lists, task lists, tables, fenced code and math,
// repeated with varying text until the wanted size is reached.

const words = (
  'markdown editor typing latency frame document heading paragraph table list code math ' +
  'render preview source caret selection history widget outline search anchor 文档 编辑 表格 公式'
).split(' ');

function sentence(seed: number, length: number): string {
  const parts: string[] = [];
  for (let i = 0; i < length; i += 1) parts.push(words[(seed * 31 + i * 17) % words.length]);
  const text = parts.join(' ');
  return text.charAt(0).toUpperCase() + text.slice(1) + '.';
}

function section(n: number, diagrams = false, plain = false): string {
  const lines: string[] = [];
  if (diagrams) {
    lines.push(
      '```mermaid',
      'graph TD',
      `  A${n}[Start ${n}] --> B${n}{Check}`,
      `  B${n} -->|yes| C${n}[Done]`,
      '```',
      '',
    );
  }
  lines.push(`## Section ${n}: ${sentence(n, 4)}`, '');
  lines.push(
    `${sentence(n, 40)} **${sentence(n + 1, 3)}** and *${sentence(n + 2, 2)}* with \`code ${n}\` and [a link](https://example.com/${n}).`,
    '',
  );
  lines.push(`### Lists ${n}`, '');
  for (let i = 0; i < 6; i += 1) lines.push(`- ${sentence(n + i, 8)}`);
  lines.push('');
  for (let i = 0; i < 4; i += 1) lines.push(`${i + 1}. ${sentence(n * 3 + i, 6)}`);
  lines.push('');
  for (let i = 0; i < 3; i += 1) lines.push(`- [${i % 2 ? 'x' : ' '}] ${sentence(n * 5 + i, 5)}`);
  lines.push('', `### Table ${n}`, '', '| Name | Value | Note |', '| --- | :---: | ---: |');
  for (let i = 0; i < 8; i += 1) lines.push(`| row ${i} | ${n * i} | ${sentence(n + i, 3)} |`);
  lines.push('');
  if (!plain) lines.push(...codeAndMath(n));
  lines.push(`> ${sentence(n * 7, 20)}`, '', '---', '');
  return lines.join('\n');
}

/** A section's fenced code block, inline formula and display formula. */
function codeAndMath(n: number): string[] {
  return [
    '```ts',
    `export function f${n}(x: number): number {`,
    `  const y = x * ${n};`,
    '  return y + 1;',
    '}',
    '```',
    '',
    `Inline math $a_${n} + b^2$ and a block:`,
    '',
    '$$',
    `\\sum_{i=1}^{${n}} i^2 = \\frac{n(n+1)(2n+1)}{6}`,
    '$$',
    '',
  ];
}

/** A Markdown text of at least `size` UTF-16 units; `diagrams` adds a Mermaid diagram to each section. */
export function generateMarkdown(size: number, diagrams = false): string {
  return generateSections(size, (n) => section(n, diagrams));
}

/** The same document without code blocks and formulas (inline code stays): text only. */
export function generatePlainMarkdown(size: number): string {
  return generateSections(size, (n) => section(n, false, true));
}

function generateSections(size: number, section: (n: number) => string): string {
  const chunks = ['---\ntitle: Benchmark\nauthor: Vorlane\n---\n\n# Benchmark document\n\n'];
  let length = chunks[0].length;
  for (let n = 1; length < size; n += 1) {
    const next = section(n);
    chunks.push(next);
    length += next.length;
  }
  return chunks.join('');
}

/**
 * One paragraph line of at least `size` UTF-16 units, without a line break:
 * words with emphasis, code, links, highlights and inline formulas, so the
 * preview's inline work all falls on one line.
 */
export function generateSingleLine(size: number): string {
  const parts: string[] = [];
  let length = 0;
  for (let n = 0; length < size; n += 1) {
    const piece =
      n % 5 === 0
        ? `${sentence(n, 8)} **${sentence(n + 1, 2)}** `
        : n % 5 === 1
          ? `*${sentence(n, 3)}* \`code ${n}\` `
          : n % 5 === 2
            ? `[link ${n}](https://example.com/${n}) ==mark ${n}== `
            : n % 5 === 3
              ? `$x_${n}^2$ ${sentence(n, 6)} `
              : `${sentence(n, 12)} `;
    parts.push(piece);
    length += piece.length;
  }
  return parts.join('');
}

/** `count` small diagrams, each under a heading and followed by a line of text. */
export function generateDiagrams(count: number): string {
  const lines: string[] = ['# Diagrams', ''];
  for (let n = 1; n <= count; n += 1) {
    lines.push(
      `## Diagram ${n}`,
      '',
      '```mermaid',
      'graph LR',
      `  A${n}[Step ${n}] --> B${n}[Next]`,
      '```',
      '',
      sentence(n, 10),
      '',
    );
  }
  return lines.join('\n');
}

/**
 * The usual document of `size` with a fenced TypeScript block of
 * `codeLines` lines in its middle (before the section there), the block a
 * person types a program into.
 */
export function generateWithCodeBlock(size: number, codeLines = 60): string {
  const text = generateMarkdown(size);
  const at = text.indexOf('\n## Section', Math.floor(text.length / 2)) + 1 || text.length;
  const code = ['```ts', 'export function program(input: readonly number[]): number {'];
  for (let i = 0; i < codeLines - 3; i += 1)
    code.push(
      `  const value${i} = input[${i} % input.length] * ${i + 1} + Math.sqrt(${i}); // step ${i}`,
    );
  code.push('  return input.length;', '}', '```', '', '');
  return text.slice(0, at) + code.join('\n') + text.slice(at);
}

/**
 * A short document of `formulas` display formulas and `codeBlocks` fenced
 * code blocks taking turns, each under a heading with a paragraph of text
 * after it: the blocks a person types into, with nothing else around them.
 */
export function generateBlocks(formulas: number, codeBlocks: number): string {
  const lines: string[] = ['# Blocks', '', sentence(0, 30), ''];
  for (let n = 1; n <= Math.max(formulas, codeBlocks); n += 1) {
    if (n <= formulas)
      lines.push(
        `## Formula ${n}`,
        '',
        '$$',
        `\\sum_{i=1}^{${n}} i^2 = \\frac{n(n+1)(2n+1)}{6}`,
        '$$',
        '',
        sentence(n, 40),
        '',
      );
    if (n <= codeBlocks)
      lines.push(
        `## Code ${n}`,
        '',
        '```ts',
        `export function f${n}(x: number): number {`,
        `  const y = x * ${n};`,
        '  return y + 1;',
        '}',
        '```',
        '',
        sentence(n + 100, 40),
        '',
      );
  }
  return lines.join('\n');
}
