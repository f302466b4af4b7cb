import { describe, expect, it } from 'vitest';
import { frontMatterLineCount, parseFrontMatter } from './frontMatter';
import {
  buildToc,
  cleanHeadingText,
  extractHeadings,
  findHeadingLine,
  headingSlug,
  headingsFromSites,
  type HeadingSite,
} from './headings';

describe('parseFrontMatter', () => {
  it('reads keys, trims values and drops one pair of quotes', () => {
    const text =
      '---\ntitle: "Hello"\nauthor:  Ann \ndate: \'2024-01-02\'\ntitle: Later\n---\n# H\n';
    const fm = parseFrontMatter(text);
    expect(fm).toEqual({
      from: 0,
      to: text.indexOf('# H'),
      raw: 'title: "Hello"\nauthor:  Ann \ndate: \'2024-01-02\'\ntitle: Later',
      data: { title: 'Later', author: 'Ann', date: '2024-01-02' },
    });
  });

  it('accepts CRLF lines and a closing "..." line', () => {
    const fm = parseFrontMatter('---\r\nk: v\r\n...\r\nbody');
    expect(fm?.data).toEqual({ k: 'v' });
    expect(fm?.to).toBe('---\r\nk: v\r\n...\r\n'.length);
  });

  it('ends at the text end when the closing line has no line break', () => {
    const text = '---\nk: v\n---';
    expect(parseFrontMatter(text)?.to).toBe(text.length);
    expect(frontMatterLineCount(text)).toBe(3);
    expect(frontMatterLineCount(text + '\nbody')).toBe(3);
  });

  it.each([
    ['a block without any key line', '---\njust text\n---\n'],
    ['an opening marker that is not the first line', '\n---\nk: v\n---\n'],
    ['an opening line with more than the marker', '--- x\nk: v\n---\n'],
    ['a text without line break', '---'],
    ['a block that is never closed', '---\nk: v\nmore\n'],
    ['a closing line at offset 8192', '---\nk: v\n' + 'x'.repeat(8182) + '\n---\n'],
  ])('finds no front matter in %s', (_name, text) => {
    expect(parseFrontMatter(text)).toBeNull();
    expect(frontMatterLineCount(text)).toBe(0);
  });

  it('accepts a closing line that starts just before offset 8192', () => {
    const text = '---\nk: v\n' + 'x'.repeat(8181) + '\n---\n';
    expect(text.lastIndexOf('---')).toBe(8191);
    expect(parseFrontMatter(text)).not.toBeNull();
  });
});

describe('heading text and slugs', () => {
  it.each([
    ['Title ##', 'Title'],
    ['C# notes', 'C# notes'],
    ['![logo](a.png) and [link](http://x)', 'logo and link'],
    ['**bold** _it_ ~~s~~ `code`', 'bold it s code'],
  ])('cleans %j to %j', (raw, cleaned) => {
    expect(cleanHeadingText(raw)).toBe(cleaned);
  });

  it.each([
    ['Hello, World!', 'hello-world'],
    ['Install <kbd>npm</kbd>  now', 'install-npm-now'],
    ['安装 指南', '安装-指南'],
    ['a -- b', 'a-b'],
    ['!!!', ''],
  ])('slugs %j as %j', (raw, slug) => {
    expect(headingSlug(raw)).toBe(slug);
  });
});

describe('extractHeadings', () => {
  it('finds ATX and setext headings with their lines; a setext heading is its whole paragraph', () => {
    const text = '# One\ntext\nTwo\n===\nThree\n---\n   ## Four #\n';
    expect(extractHeadings(text).map(({ level, text, line }) => [level, text, line])).toEqual([
      [1, 'One', 1],
      [1, 'text Two', 2],
      [2, 'Three', 5],
      [2, 'Four', 7],
    ]);
  });

  it('skips seven number signs, four columns of indentation, a missing blank and empty headings', () => {
    expect(extractHeadings('####### no\n\n    # code\n#nospace\n#  \n# ###\n')).toEqual([]);
  });

  it('skips fenced code, and a backtick fence is not closed by tildes', () => {
    const text = '```js\n# not\n~~~\n# still not\n````\n# yes\n~~~\n# no\n~~~\n';
    expect(extractHeadings(text).map((h) => h.line)).toEqual([6]);
  });

  it('starts after the front matter, also one closed by "..."', () => {
    const text = '---\ntitle: x\n...\n# Real\n';
    expect(extractHeadings(text)).toEqual([{ level: 1, text: 'Real', line: 4, anchor: 'real' }]);
  });

  it('counts lines of CRLF and CR texts like LF texts', () => {
    expect(extractHeadings('a\r\n# B\r\nc\r# D').map((h) => h.line)).toEqual([2, 4]);
  });

  it('gives duplicate slugs increasing suffixes and punctuation-only headings "section"', () => {
    const text = '# Setup\n# setup!\n# SETUP?\n# ...\n# ,,,\n';
    expect(extractHeadings(text).map((h) => h.anchor)).toEqual([
      'setup',
      'setup-1',
      'setup-2',
      'section',
      'section-1',
    ]);
  });

  it('raises a suffix until the anchor is unused', () => {
    expect(extractHeadings('# A\n# A\n# A 1\n# A 1\n').map((h) => h.anchor)).toEqual([
      'a',
      'a-1',
      'a-1-1',
      'a-1-2',
    ]);
    expect(extractHeadings('# A 1\n# A\n# A\n').map((h) => h.anchor)).toEqual(['a-1', 'a', 'a-2']);
  });
});

describe('headingsFromSites after earlier lists', () => {
  const sites = (written: string[], lineShift = 0, level = 1): HeadingSite[] =>
    written.map((text, index) => ({ level, text, line: index + 1 + lineShift }));
  const summary = (list: HeadingSite[]) =>
    headingsFromSites(list).map((h) => `${h.level} ${h.line} ${h.text} #${h.anchor}`);

  // Each list is named right after the one before it in the table, and must
  // name as a list named on its own does.
  const sequence: [string, HeadingSite[], string[]][] = [
    [
      'a first list',
      sites(['A', '`A`', '...', '']),
      ['1 1 A #a', '1 2 A #a-1', '1 3 ... #section'],
    ],
    [
      'the same texts moved and re-levelled',
      sites(['A', '`A`', '...', ''], 5, 2),
      ['2 6 A #a', '2 7 A #a-1', '2 8 ... #section'],
    ],
    ['a text changed', sites(['A', 'B', '...', '']), ['1 1 A #a', '1 2 B #b', '1 3 ... #section']],
    [
      'the order changed',
      sites(['B', 'A', '...', '']),
      ['1 1 B #b', '1 2 A #a', '1 3 ... #section'],
    ],
    ['one heading fewer', sites(['B', 'A', '...']), ['1 1 B #b', '1 2 A #a', '1 3 ... #section']],
    [
      'an empty text that was not empty',
      sites(['B', '**', '...']),
      ['1 1 B #b', '1 3 ... #section'],
    ],
    ['no headings', [], []],
  ];

  it('names each list as it stands', () => {
    for (const [name, list, names] of sequence) expect(summary(list), name).toEqual(names);
  });
});

describe('buildToc and findHeadingLine', () => {
  it('indents by level below the smallest level', () => {
    expect(buildToc('## A\n### B\n## C\n')).toBe('- [A](#a)\n  - [B](#b)\n- [C](#c)');
    expect(buildToc('plain text')).toBe('');
  });

  it('finds a heading by anchor or by percent-decoded text', () => {
    const text = 'x\n## Getting Started\n## 安装 指南\n';
    expect(findHeadingLine(text, 'getting-started')).toBe(2);
    expect(findHeadingLine(text, encodeURIComponent('安装 指南'))).toBe(3);
    expect(findHeadingLine(text, '%E0%A4%A')).toBeUndefined();
    expect(findHeadingLine(text, '')).toBeUndefined();
    expect(findHeadingLine(text, 'missing')).toBeUndefined();
  });
});
