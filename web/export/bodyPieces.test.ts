import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import {
  bodyPieceText,
  convertBodyRun,
  planBody,
  renderBodyHtml,
  renderBodyInPieces,
} from './bodyPipeline';
import { windowFor } from './markdownChunks';
import { handPiecesInOrder } from './parallelPieces';

/** Cut at every blank line it can: each fixture crosses many piece boundaries. */
const small = 1;
const whole = Number.POSITIVE_INFINITY;

const para = (n: number) => `Paragraph ${n} with *text* and \`code\`.`;

// Documents built so that a piece converted on its own would come out
// differently from the same text in the whole document.
const documents: [string, string][] = [
  [
    'links defined at the end, in a quote and twice (the first wins)',
    `See [the site], [text][Site] and ![img][pic].\n\n${para(1)}\n\n> [quoted]: /q "Quoted"\n\nA [quoted] link.\n\n[The  SITE]: https://a.example/x?a=1&b=2 "The \\"title\\""\n\n[pic]: <./a b.png>\n\n[site]: https://second.example\n`,
  ],
  ['a link defined earlier', `[site]: https://a.example\n\n${para(1)}\n\n[site] and [site][]\n`],
  [
    'a link defined earlier and again beside its use',
    `[dup]: /first\n\n${para(1)}\n\n> [dup]: /second\n>\n> [dup] here\n\n${para(2)}\n`,
  ],
  [
    'footnotes',
    `One[^a] two[^b].\n\n${para(1)}\n\nThree[^a].\n\n${para(2)}\n\n[^a]: Note a.\n\n[^b]: Note b\n\n    with more.\n`,
  ],
  ['a label with a bracket', `[a\\]b] x\n\n${para(1)}\n\n[a\\]b]: /u\n`],
  [
    'nested lists across boundaries',
    `${para(1)}\n\n- one\n\n  - nested\n\n    deeper text\n\n- two\n\n1. first\n\n   continued\n\n2. second\n\nAfter.\n`,
  ],
  [
    'HTML blocks holding Markdown',
    `${para(1)}\n\n<div align="center">\n\n# Title\n\n${para(2)}\n\n</div>\n\n<details>\n<summary>More</summary>\n\n${para(3)}\n\n</details>\n\n${para(4)}\n`,
  ],
  [
    'HTML left open or closed out of order',
    `${para(1)}\n\n<p>open paragraph\n\n${para(2)}\n\n<b><i>x</b></i>\n\n${para(3)}\n\n</p>\n\n${para(4)}\n\n<span>never closed\n\n${para(5)}\n`,
  ],
  [
    'comments, scripts and stray end tags',
    `${para(1)}\n\n<!-- a comment\n\nover blank lines -->\n\n${para(2)}\n\n<script>\nx()\n\n</script>\n\nText </div> and </p> here.\n\n<!-- alone -->\n\n${para(3)}\n`,
  ],
  [
    'HTML blocks starting with a table cell or an end tag',
    `${para(1)}\n\n<td>cell</td>\n\n${para(2)}\n\n</p>\n\n${para(3)}\n`,
  ],
  [
    'a table row written in HTML after a paragraph',
    `${para(1)}\n\nText\n<tr><td>cell</td></tr>\n\n${para(2)}\n\n<table>\n<tr><td>\n\n${para(3)}\n\n</td></tr>\n</table>\n\n${para(4)}\n`,
  ],
  [
    'front matter, math and a formula paragraph',
    `---\ntitle: x\n\nmore: y\n---\n\n${para(1)}\n\n$$\na\n\nb\n$$\n\n$$x^2$$\n\nPrice $5 and $x$.\n\n${para(2)}\n`,
  ],
  [
    'a fence left open at the end',
    `[x]\n\n${para(1)}\n\n[x]: /u\n\n${para(2)}\n\n\`\`\`\nopen\n\n${para(3)}`,
  ],
  ['a fence left open, no references', `${para(1)}\n\n~~~\nopen\n\n${para(2)}`],
  [
    'tables, setext headings and rules',
    `${para(1)}\n\n| a | b |\n| - | - |\n| 1 | 2 |\n\nHeading\n=======\n\n${para(2)}\n\n***\n\nSub\n---\n`,
  ],
  ['a document of definitions only', `[a]: /a\n\n[b]: /b\n\n[c]: /c\n`],
  [
    'an SVG and an image in raw HTML',
    `${para(1)}\n\n<svg width="10"><circle r="2"/></svg>\n\n<img src="x.png" alt="a">\n\n<div/>\n\n${para(2)}\n\n</div>\n\n${para(3)}\n`,
  ],
];

/** The body as handed on piece by piece: the texts after the last restart, joined; and the restarts. */
function handedOn(text: string, length: number) {
  let pieces: string[] = [];
  let restarts = 0;
  renderBodyInPieces(
    text,
    {
      piece: (html) => pieces.push(html),
      restart: () => {
        pieces = [];
        restarts += 1;
      },
    },
    undefined,
    length,
  );
  return { html: pieces.join(''), pieces: pieces.length, restarts };
}

describe('the body converted in pieces', () => {
  it.each(documents)('is the body converted whole: %s', (_, text) => {
    const expected = renderBodyHtml(text, undefined, whole);
    expect(renderBodyHtml(text, undefined, small)).toBe(expected);
    expect(handedOn(text, small).html).toBe(expected);
  });

  it.each([
    ['pieces handed on as they are made', `${para(1)}\n\n${para(2)}\n\n${para(3)}\n`, 3, 0],
    [
      'definitions and front matter give no piece',
      `---\na: b\n---\n\n[a]: /a\n\n${para(1)}\n`,
      1,
      0,
    ],
    ['footnotes: one piece, converted whole', documents[3][1], 1, 0],
    // The last piece would swallow the definition it borrows: found only there.
    [
      'a text found to need converting whole at its end restarts',
      `${para(0)}\n\n[x]: /u\n\n${para(1)}\n\n\`\`\`\nopen [x]\n\n${para(2)}`,
      1,
      1,
    ],
  ])('%s', (_, text, pieces, restarts) => {
    const handed = handedOn(text, small);
    expect({ pieces: handed.pieces, restarts: handed.restarts }).toEqual({ pieces, restarts });
    expect(handed.html).toBe(renderBodyHtml(text, undefined, whole));
  });

  // Long Markdown files people write: READMEs and change logs of packages.
  const files = [
    'es-toolkit/CHANGELOG.md',
    'dayjs/CHANGELOG.md',
    'ajv/README.md',
    'glob/README.md',
    'dompurify/README.md',
    'katex/README.md',
    'mermaid/README.md',
    'highlight.js/README.md',
    'micromark/readme.md',
    'remark-gfm/readme.md',
    'rehype-sanitize/readme.md',
    'unified/readme.md',
  ];
  it.each(files)('is the body converted whole: %s', { timeout: 60_000 }, (file) => {
    const text = readFileSync(join('node_modules', file), 'utf8');
    const expected = renderBodyHtml(text, undefined, whole);
    expect(renderBodyHtml(text, undefined, 2048)).toBe(expected);
    expect(handedOn(text, 2048).html).toBe(expected);
  });
});

/**
 * The body as several workers hand it on: runs of `runLength` pieces
 * converted at once, the later ones finishing first, handed on in order;
 * converted by one conversion where that answers it must be. With the
 * runs started and whether it fell back.
 */
async function handedOnInParallel(text: string, length: number, runLength: number) {
  const plan = planBody(text, length);
  const started: number[] = [];
  if (plan) {
    const pieces: string[] = [];
    const total = plan.cuts.length;
    const done = await handPiecesInOrder(
      total,
      runLength,
      3,
      async (from, to) => {
        started.push(from);
        await new Promise((resolve) => setTimeout(resolve, total - from));
        return convertBodyRun(windowFor(plan, from, to), from, to);
      },
      async (piece) => {
        const text = bodyPieceText(piece, pieces.length > 0);
        if (text !== null) pieces.push(text);
      },
    );
    if (done) return { html: pieces.join(''), started, fellBack: false };
  }
  return { html: handedOn(text, length).html, started, fellBack: true };
}

const paragraphs = (from: number, count: number) =>
  Array.from({ length: count }, (_, n) => para(from + n)).join('\n\n');

describe('the body converted a run of pieces at a time, several at once', () => {
  const cases: [string, string][] = [
    ...documents,
    // Runs start inside these: each is converted again from where its piece ended.
    [
      'a list running over several runs',
      `${paragraphs(0, 3)}\n\n- a\n\n  ${paragraphs(3, 6)}\n\n${paragraphs(9, 4)}\n`,
    ],
    [
      'an element left open over a few cuts',
      `${paragraphs(0, 3)}\n\n<div>\n\n${paragraphs(3, 5)}\n\n</div>\n\n${paragraphs(8, 5)}\n`,
    ],
    // More cuts undone than one conversion joins before it takes the rest at once.
    [
      'an element left open over many cuts',
      `${paragraphs(0, 3)}\n\n<div>\n\n${paragraphs(3, 30)}\n\n</div>\n\n${paragraphs(33, 5)}\n`,
    ],
  ];
  it.each(cases)('is the body converted whole: %s', async (_, text) => {
    const expected = renderBodyHtml(text, undefined, whole);
    for (const runLength of [1, 2, 3]) {
      expect((await handedOnInParallel(text, small, runLength)).html).toBe(expected);
    }
  });

  it.each([
    [
      'each piece ends at its cut: each run converted once',
      `${paragraphs(0, 9)}\n`,
      [0, 2, 4, 6, 8],
      false,
    ],
    [
      "a piece runs on past a run's first cut: converted again from where it ends",
      `${paragraphs(0, 3)}\n\n<div>\n\n${paragraphs(3, 2)}\n\n</div>\n\n${paragraphs(5, 3)}\n`,
      [0, 2, 4, 6, 5],
      false,
    ],
    [
      'more cuts undone than one conversion joins: converted as one conversion does',
      cases.at(-1)?.[1] ?? '',
      // At most three runs beyond the one handed on are asked for.
      [0, 2, 4, 6, 8],
      true,
    ],
  ])('%s', async (_, text, started, fellBack) => {
    expect(await handedOnInParallel(text, small, 2)).toMatchObject({ started, fellBack });
  });

  it.each(['es-toolkit/CHANGELOG.md', 'ajv/README.md', 'katex/README.md'])(
    'is the body converted whole: %s',
    { timeout: 60_000 },
    async (file) => {
      const text = readFileSync(join('node_modules', file), 'utf8');
      const run = await handedOnInParallel(text, 2048, 2);
      expect(run.fellBack).toBe(false);
      expect(run.html).toBe(renderBodyHtml(text, undefined, whole));
    },
  );
});
