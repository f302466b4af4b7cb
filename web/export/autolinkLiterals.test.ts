import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import remarkGfm from 'remark-gfm';
import remarkParse from 'remark-parse';
import { unified } from 'unified';
import { describe, expect, it } from 'vitest';
import { lighterAutolinkLiterals } from './autolinkLiterals';

const gfm = unified().use(remarkParse).use(remarkGfm);
const lighter = unified().use(remarkParse).use(remarkGfm).use(lighterAutolinkLiterals);

describe('the literal-autolink pass over the blocks that need it', () => {
  // The pass finds what the parser's syntax leaves: links spelled with
  // character references. Each in a block of its own between plain ones.
  const between = (block: string) => `Plain *text*.\n\n${block}\n\n- plain\n- list\n`;
  it.each([
    ['"www." in any case', 'www&#46;x.org and WWW&#46;Y.ORG'],
    ['"http://"', 'HTTP&#58;//z.example'],
    ['"https://"', 'see Https&#58;//z.example/a?b=1.'],
    ['"@"', 'A&#64;B.CO'],
    [
      'in a list, a quote, a table and a heading',
      '- a\n- b&#64;c.io\n\n> www&#46;q.org\n\n| a |\n| - |\n| http&#58;//t.example |\n\n# x&#64;y.io',
    ],
    [
      'inside links, kept as written',
      '[www&#46;x.com](https://y.example) and [a&#64;b.co][r]\n\n[r]: /r',
    ],
    [
      'found by the syntax already',
      'www.example.com, https://a.example/x?y=1 and mail@example.org.',
    ],
    [
      'that are no links',
      'www&#46; alone, &#64; alone, http&#58;/ one slash, a&#64;b without a dot',
    ],
  ])('gives the same tree: %s', (_, block) => {
    const text = between(block);
    expect(lighter.parse(text)).toEqual(gfm.parse(text));
  });

  it.each([
    'es-toolkit/CHANGELOG.md',
    'dayjs/CHANGELOG.md',
    'ajv/README.md',
    'dompurify/README.md',
  ])(
    'gives the same tree for %s',
    // Two whole parses of a 100 KB change log take seconds on a busy machine.
    { timeout: 60_000 },
    (file) => {
      const text = readFileSync(join('node_modules', file), 'utf8');
      expect(lighter.parse(text)).toEqual(gfm.parse(text));
    },
  );
});
