import { describe, expect, it } from 'vitest';
import { findAssetReferences, replaceLinks } from './assetReferences';
import { resolveImageSrc } from './resolveImageSrc';

const sources = (text: string) => findAssetReferences(text).map((r) => r.source);

describe('findAssetReferences', () => {
  const cases: [string, string, { source: string; fileName: string }[]][] = [
    [
      'inline image',
      '![a](.vorlane-assets/a.png)',
      [{ source: '.vorlane-assets/a.png', fileName: 'a.png' }],
    ],
    [
      'angle brackets keep blanks',
      '![a](<.vorlane-assets/my pic.png>)',
      [{ source: '.vorlane-assets/my pic.png', fileName: 'my pic.png' }],
    ],
    [
      'double-quoted title',
      '![a](.vorlane-assets/a.png "A title")',
      [{ source: '.vorlane-assets/a.png', fileName: 'a.png' }],
    ],
    [
      'single-quoted title and blanks',
      "![a](  .vorlane-assets/a.png   'T'  )",
      [{ source: '.vorlane-assets/a.png', fileName: 'a.png' }],
    ],
    [
      'folder name in another case',
      '![a](.VORLANE-Assets/a.png)',
      [{ source: '.VORLANE-Assets/a.png', fileName: 'a.png' }],
    ],
    [
      'leading ./ and backslash',
      '![a](./.vorlane-assets\\b.png)',
      [{ source: './.vorlane-assets\\b.png', fileName: 'b.png' }],
    ],
    [
      'percent-encoded name is decoded',
      '![a](.vorlane-assets/a%20%281%29.png)',
      [{ source: '.vorlane-assets/a%20%281%29.png', fileName: 'a (1).png' }],
    ],
    [
      'undecodable source taken as written',
      '![a](.vorlane-assets/100%.png)',
      [{ source: '.vorlane-assets/100%.png', fileName: '100%.png' }],
    ],
    ['sub-folder refused', '![a](.vorlane-assets/sub/a.png)', []],
    ['parent step refused', '![a](.vorlane-assets/..)', []],
    ['escape through .. refused', '![a](.vorlane-assets/../secret.png)', []],
    ['other folder refused', '![a](images/a.png)', []],
    ['plain link is no image', '[a](.vorlane-assets/a.png)', []],
    ['escaped exclamation mark is no image', '\\![a](.vorlane-assets/a.png)', []],
    [
      'full reference',
      '![alt][Pic  One]\n\n[pic one]: .vorlane-assets/r.png "t"',
      [{ source: '.vorlane-assets/r.png', fileName: 'r.png' }],
    ],
    [
      'collapsed and shortcut references use the alt text',
      '![Logo][] and ![icon]\n[logo]: <.vorlane-assets/l.png>\n   [ICON]: .vorlane-assets/i.png',
      [
        { source: '.vorlane-assets/l.png', fileName: 'l.png' },
        { source: '.vorlane-assets/i.png', fileName: 'i.png' },
      ],
    ],
    ['definition used only by a link is not an image', '[x][d]\n[d]: .vorlane-assets/d.png', []],
    ['definition with text after it is not one', '![d]\n[d]: .vorlane-assets/d.png tail', []],
    ['four-space indented definition is not one', '![d]\n    [d]: .vorlane-assets/d.png', []],
    [
      'html img with either quotes and any case',
      '<IMG alt="x" SRC=".vorlane-assets/h.png"> <img src=\'.vorlane-assets/s.png\'/>',
      [
        { source: '.vorlane-assets/h.png', fileName: 'h.png' },
        { source: '.vorlane-assets/s.png', fileName: 's.png' },
      ],
    ],
    ['data-src is not src', '<img data-src=".vorlane-assets/h.png">', []],
    [
      'code is not looked into',
      '```md\n![a](.vorlane-assets/a.png)\n```\n`![b](.vorlane-assets/b.png)`\n![c](.vorlane-assets/c.png)',
      [{ source: '.vorlane-assets/c.png', fileName: 'c.png' }],
    ],
    ['an unclosed fence runs to the end', '~~~\n![a](.vorlane-assets/a.png)', []],
    [
      'indented code and fences in quotes and list items are code; indentation in a paragraph is not',
      'p\n\n    ![a](.vorlane-assets/a.png)\n\n> ```\n> ![b](.vorlane-assets/b.png)\n\n- ~~~\n  ![c](.vorlane-assets/c.png)\n\ntext\n    ![d](.vorlane-assets/d.png)',
      [{ source: '.vorlane-assets/d.png', fileName: 'd.png' }],
    ],
    [
      'a shorter fence does not close a longer one, nor a fence indented four columns',
      '````\n```\n![a](.vorlane-assets/a.png)\n    ````\n![b](.vorlane-assets/b.png)\n````\n![c](.vorlane-assets/c.png)',
      [{ source: '.vorlane-assets/c.png', fileName: 'c.png' }],
    ],
    [
      'code inside the alt text does not hide the image',
      '![`x`](.vorlane-assets/a.png)',
      [{ source: '.vorlane-assets/a.png', fileName: 'a.png' }],
    ],
    [
      'a code span may run over one line break but not a blank line',
      '`x\n![a](.vorlane-assets/a.png)` `y\n\n![b](.vorlane-assets/b.png)`',
      [{ source: '.vorlane-assets/b.png', fileName: 'b.png' }],
    ],
  ];
  it.each(cases)('%s', (_name, text, expected) => {
    expect(findAssetReferences(text)).toEqual(expected);
  });

  it('lists each source once, in order of first appearance', () => {
    const text = [
      '![b](.vorlane-assets/b.png)',
      '![a](.vorlane-assets/a.png)',
      '![b again](.vorlane-assets/b.png)',
      '![same file other spelling](./.vorlane-assets/b.png)',
    ].join('\n');
    expect(sources(text)).toEqual([
      '.vorlane-assets/b.png',
      '.vorlane-assets/a.png',
      './.vorlane-assets/b.png',
    ]);
  });
});

describe('replaceLinks', () => {
  const map = (pairs: [string, string][]) => new Map(pairs);

  it('rewrites inline, reference and img destinations and nothing else', () => {
    const text = [
      'See .vorlane-assets/a.png in prose.',
      '![a](.vorlane-assets/a.png "t") ![a2](<.vorlane-assets/a.png>)',
      '![ref]',
      '[ref]: .vorlane-assets/a.png',
      '<img src=".vorlane-assets/a.png">',
      '`![a](.vorlane-assets/a.png)`',
      '![longer](.vorlane-assets/a.png.bak)',
    ].join('\n');
    expect(
      replaceLinks(text, map([['.vorlane-assets/a.png', '.vorlane-assets/a%20(1).png']])),
    ).toBe(
      [
        'See .vorlane-assets/a.png in prose.',
        '![a](.vorlane-assets/a%20(1).png "t") ![a2](<.vorlane-assets/a%20(1).png>)',
        '![ref]',
        '[ref]: .vorlane-assets/a%20(1).png',
        '<img src=".vorlane-assets/a%20(1).png">',
        '`![a](.vorlane-assets/a.png)`',
        '![longer](.vorlane-assets/a.png.bak)',
      ].join('\n'),
    );
  });

  it('replaces in one pass, so a new source is never replaced again', () => {
    const text = '![a](x.png) ![b](y.png)';
    expect(
      replaceLinks(
        text,
        map([
          ['x.png', 'y.png'],
          ['y.png', 'z.png'],
        ]),
      ),
    ).toBe('![a](y.png) ![b](z.png)');
  });

  it('leaves a text without matching destinations as it is', () => {
    const text = '![a](.vorlane-assets/a.png)';
    expect(replaceLinks(text, map([['.vorlane-assets/b.png', 'c']]))).toBe(text);
    expect(replaceLinks(text, map([]))).toBe(text);
  });

  it('accepts the pairs as a list, the first pair of a source counting', () => {
    expect(
      replaceLinks('![a](p.png)', [
        ['p.png', 'q.png'],
        ['p.png', 'r.png'],
      ]),
    ).toBe('![a](q.png)');
  });
});

describe('resolveImageSrc', () => {
  const cases: [string, string | null, string, string][] = [
    ['empty source', '/d/a.md', '', ''],
    ['web URL', '/d/a.md', 'HTTPS://x/y.png', 'HTTPS://x/y.png'],
    ['data URL', '/d/a.md', 'DATA:image/png;base64,AA', 'DATA:image/png;base64,AA'],
    ['no document path', null, 'p.png', 'p.png'],
    ['absolute POSIX path', '/d/a.md', '/img/p.png', '/img/p.png'],
    ['drive letter path', '/d/a.md', 'C:\\img\\p.png', 'C:\\img\\p.png'],
    [
      'relative to the document',
      '/d/a.md',
      '.vorlane-assets/my%20p.png',
      '/d/.vorlane-assets/my p.png',
    ],
    ['undecodable kept as written', '/d/a.md', 'a%zz.png', '/d/a%zz.png'],
    ['Windows document uses backslashes', 'C:\\d\\a.md', 'x/y.png', 'C:/d\\x\\y.png'],
  ];
  it.each(cases)('%s', (_name, documentPath, source, expected) => {
    expect(resolveImageSrc(documentPath, source)).toBe(expected);
  });
});
