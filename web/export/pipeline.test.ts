import katex from 'katex';
import rehypeRaw from 'rehype-raw';
import rehypeSanitize from 'rehype-sanitize';
import rehypeStringify from 'rehype-stringify';
import remarkFrontmatter from 'remark-frontmatter';
import remarkGfm from 'remark-gfm';
import remarkMath from 'remark-math';
import remarkParse from 'remark-parse';
import remarkRehype from 'remark-rehype';
import { unified } from 'unified';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { generateMarkdown } from '../../bench/editor/generate';
import { findMath } from '../base/markdown';
import { renderBodyHtml } from './bodyPipeline';
import { answerBodyRequest } from './bodyWorker';
import { dollarMathPlugin } from './dollarMath';
import { decodeBasicEntities } from './entities';
import { fragmentLinksPlugin } from './fragmentLinks';
import { highlightCodePlugin } from './highlightStep';
import { markdownToBodyHtml } from './markdownToHtml';
import { markSyntaxPlugin } from './markSyntax';
import { typesetMathPlugin } from './mathStep';
import { renderBodyHtmlOffThread } from './offThread';
import { exportSanitizeSchema } from './sanitizeSchema';
import { endUnclosedHtmlPlugin } from './unclosedHtml';

// Mermaid cannot draw in jsdom: a stand-in that draws the source into a
// marked SVG and refuses sources saying "refuse".
const mermaid = vi.hoisted(() => ({
  initialize: vi.fn(),
  render: vi.fn(async (id: string, source: string) => {
    if (source.includes('refuse')) throw new Error('Parse error on line 1');
    return { svg: `<svg id="${id}"><text>${source.length}</text></svg>` };
  }),
}));
vi.mock('mermaid', () => ({ default: mermaid }));

beforeEach(() => {
  mermaid.render.mockClear();
  mermaid.initialize.mockClear();
});

const body = (markdown: string) => renderBodyHtml(markdown);

describe('the body pipeline', () => {
  it('drops front matter', () => {
    expect(body('---\ntitle: Secret\n---\n\n# Shown')).toBe('<h1>Shown</h1>');
  });

  it.each([
    ['a plain pair', 'a ==b c== d', '<p>a <mark>b c</mark> d</p>'],
    ['two pairs in one run', '==a== and ==b==', '<p><mark>a</mark> and <mark>b</mark></p>'],
    ['"=" inside', '==a=b==', '<p>==a=b==</p>'],
    ['a line break inside', '==a\nb==', '<p>==a\nb==</p>'],
    ['inline code', '`==a==`', '<p><code>==a==</code></p>'],
    ['a fenced block', '```\n==a==\n```', '<pre><code>==a==\n</code></pre>'],
    ['pairs split by emphasis', '==a *b* c==', '<p>==a <em>b</em> c==</p>'],
  ])('marks ==text==: %s', (_, markdown, html) => {
    expect(body(markdown)).toBe(html);
  });

  it('leaves "==" inside a formula to KaTeX', () => {
    const html = body('$a==b$');
    expect(html).not.toContain('<mark>');
    expect(html).toContain('<annotation encoding="application/x-tex">a==b</annotation>');
  });

  it.each([
    ['script', '<script>window.PWNED = 1</script>', ['<script', 'PWNED']],
    ['iframe', '<iframe srcdoc="<b>PWNED</b>"></iframe>', ['<iframe', 'PWNED']],
    ['svg', '<svg><text>PWNED</text></svg>', ['<svg', 'PWNED']],
    ['math', '<math><mi>PWNED</mi></math>', ['<math', 'PWNED']],
    ['style', '<style>body{color:red}</style>', ['<style', 'color:red']],
    ['form with a button', '<form><button>PWNED</button></form>', ['<form', 'PWNED']],
  ])('removes raw %s with its content', (_, markdown, absent) => {
    const html = body(`before\n\n${markdown}\n\nafter`);
    for (const text of absent) expect(html).not.toContain(text);
    expect(html).toContain('<p>before</p>');
    expect(html).toContain('<p>after</p>');
  });

  // A removed element left open ends with its paragraph (its start tag is
  // dropped, the text after it stays) or with its HTML block.
  it.each(['style', 'textarea', 'math', 'svg', 'noscript', 'template', 'form', 'script', 'select'])(
    'keeps the text after a raw <%s> left unclosed',
    (tag) => {
      const html = body(`a <${tag}> b *c* d\n\nnext\n\n<div><${tag} class="x">\nblock\n\nafter`);
      expect(html).toContain('b <em>c</em> d</p>');
      expect(html).toContain('<p>next</p>');
      expect(html).toContain('<p>after</p>');
      expect(html).not.toContain('block');
      expect(html).not.toContain(`<${tag}`);
    },
  );

  it.each([
    ['closed in its paragraph', 'a <svg><text>x</text></svg> b', '<p>a  b</p>'],
    ['self-closed', 'a <svg/> b <math /> c', '<p>a  b  c</p>'],
    ['nested', 'a <svg><svg>x</svg> b', '<p>a  b</p>'],
    [
      'closed in a comment',
      '<div><template>\n<!-- </template> -->x\n\nafter',
      '<div>\n<p>after</p></div>',
    ],
    ['in a heading', '# a <textarea> b', '<h1>a  b</h1>'],
  ])('removes a raw element %s with its content only', (_, markdown, html) => {
    expect(body(markdown)).toBe(html);
  });

  it('removes event attributes and keeps the element', () => {
    expect(body('<div onclick="x()" onmouseover="y()">text</div>')).toBe('<div>text</div>');
  });

  it('unwraps unknown elements and keeps the policy tags', () => {
    expect(body('<center>middle</center>')).toBe('middle');
    expect(body('<p><mark>m</mark> <u>u</u></p>')).toBe('<p><mark>m</mark> <u>u</u></p>');
    expect(body('<figure><img src="a.png"><figcaption>c</figcaption></figure>')).toBe(
      '<figure><img src="a.png"><figcaption>c</figcaption></figure>',
    );
    expect(body('<details open><summary>s</summary>\n\nbody\n\n</details>')).toBe(
      '<details open><summary>s</summary>\n<p>body</p>\n</details>',
    );
  });

  it.each([
    ['640', ' width="640"'],
    ['50%', ''],
    ['12345', ''],
  ])('keeps an image width of "%s" only as whole pixels', (width, kept) => {
    expect(body(`<img src="a.png" width="${width}" height="${width}">`)).toBe(
      `<img src="a.png"${kept}${kept.replace('width', 'height')}>`,
    );
  });

  it('keeps sizes of other elements as GitHub does', () => {
    expect(body('<table width="50%"><tr><td>x</td></tr></table>')).toContain('<table width="50%">');
  });

  it.each([
    ['javascript:', '[x](javascript:alert(1))', '<p><a>x</a></p>'],
    ['ftp:', '[x](ftp://h/f)', '<p><a>x</a></p>'],
    ['mailto:', '[x](mailto:a@b.c)', '<p><a href="mailto:a@b.c">x</a></p>'],
    ['a fragment', '[x](#part)', '<p><a href="#user-content-part">x</a></p>'],
    ['a relative path', '[x](other.md)', '<p><a href="other.md">x</a></p>'],
    ['https', '[x](https://a.example/)', '<p><a href="https://a.example/">x</a></p>'],
  ])('link to %s', (_, markdown, html) => {
    expect(body(markdown)).toBe(html);
  });

  it.each([
    ['a data: URL', '![a](data:image/png;base64,AAAA)', '<p><img alt="a"></p>'],
    ['a file: URL', '![a](file:///etc/passwd.png)', '<p><img alt="a"></p>'],
    ['a drive letter', '<img src="C:\\pics\\a.png" alt="a">', '<img alt="a">'],
    ['a relative path', '![a](pics/a.png)', '<p><img src="pics/a.png" alt="a"></p>'],
    ['a protocol-relative URL', '![a](//h/a.png)', '<p><img src="//h/a.png" alt="a"></p>'],
  ])('image source %s', (_, markdown, html) => {
    expect(body(markdown)).toBe(html);
  });

  it('lands footnote links on their targets', () => {
    const html = body('Text[^n].\n\n[^n]: The note.');
    const hrefs = Array.from(html.matchAll(/href="#([^"]+)"/g), (m) => m[1]);
    const ids = new Set(Array.from(html.matchAll(/id="([^"]+)"/g), (m) => m[1]));
    expect(hrefs).toEqual(['user-content-fn-n', 'user-content-fnref-n']);
    for (const href of hrefs) expect(ids).toContain(href);
    expect(html).toContain('aria-describedby="user-content-footnote-label"');
    expect(ids).toContain('user-content-footnote-label');
  });

  it('prefixes raw ids once and links to them', () => {
    expect(body('<p id="x">a</p>\n\n[to x](#x) [again](#user-content-x)')).toBe(
      '<p id="user-content-x">a</p>\n<p><a href="#user-content-x">to x</a> <a href="#user-content-x">again</a></p>',
    );
  });

  it('typesets formulas; a "math" fence as display', () => {
    expect(body('$x^2$')).toMatch(/^<p><span class="katex">/);
    expect(body('$$\nx^2\n$$')).toMatch(/^<span class="katex-display">/);
    expect(body('```math\nx^2\n```')).toMatch(/^<span class="katex-display">/);
  });

  // The editor's rule: an opening "$" before no blank, a closing one after
  // no blank and before no digit, on one line.
  it.each([
    ['$5 and $10', 0],
    ['$PYENV_ROOT/shims to $PATH', 0],
    ['costs $5 [a link](https://a.example/) and $6', 0],
    ['$ x$ and $x $', 0],
    ['$a\nb$', 0],
    ['\\$a$', 0],
    ['a $x$ b', 1],
    ['$a$ and $b$', 2],
    ['$a\\$b$', 1],
    ['$a $b$', 1],
    ['$x$5', 0],
    ['a $$x$$ b', 1],
  ])('reads dollars as the editor does, case %#', (markdown, formulas) => {
    const html = body(markdown);
    expect(html.split('class="katex"').length - 1).toBe(formulas);
    expect(findMath(markdown)).toHaveLength(formulas);
    if (markdown.includes('link'))
      expect(html).toContain('<a href="https://a.example/">a link</a>');
  });

  it.each([
    ['a paragraph of one pair', '$$x^2$$', true],
    ['with text around', 'a $$x$$ b', false],
    ['two pairs', '$$a$$ $$b$$', false],
    ['in a list item', '- $$x$$', false],
  ])('draws "$$…$$" %s as display math: %s', (_, markdown, display) => {
    const html = body(markdown);
    expect(html.includes('class="katex-display"')).toBe(display);
    expect(findMath(markdown)[0].block).toBe(display);
  });

  it('typesets each distinct formula once', () => {
    const typeset = vi.spyOn(katex, 'renderToString');
    try {
      const html = body('$x$ and $x$ and $y$\n\n$$\nx\n$$');
      expect(html.split('class="katex"').length - 1).toBe(4);
      expect(typeset.mock.calls.map(([tex, options]) => [tex, options?.displayMode])).toEqual([
        ['x', false],
        ['y', false],
        ['x', true],
      ]);
    } finally {
      typeset.mockRestore();
    }
  });

  it('shows a formula KaTeX rejects in its error form', () => {
    const html = body('$\\frac{1}{$');
    expect(html).toContain('class="katex-error"');
    expect(html).toContain('color:#cc0000');
    expect(html).toMatch(/title="ParseError: KaTeX parse error/);
  });

  it('refuses untrusted KaTeX commands', () => {
    const html = body('$\\href{javascript:alert(1)}{x}$ $\\url{javascript:alert(2)}$');
    expect(html).not.toMatch(/<a[\s>]/);
    expect(html).not.toMatch(/href=/);
    expect(html).toContain(
      'style="color:#cc0000;"><span class="mord" style="color:#cc0000;">\\href',
    );
  });

  it.each([
    ['a registered language', 'js', '<code class="hljs language-js"><span class="hljs-keyword">'],
    [
      'an alias of the policy',
      'zsh',
      '<code class="hljs language-zsh"><span class="hljs-built_in">',
    ],
    ['an unknown language', 'nolang', '<code class="hljs language-nolang">let x\n</code>'],
  ])('highlights fenced code: %s', (_, language, start) => {
    const source = language === 'zsh' ? 'echo hi' : 'let x';
    expect(body(`\`\`\`${language}\n${source}\n\`\`\``)).toContain(start);
  });

  it.each([
    ['without raw HTML', ''],
    ['with raw HTML', '\n\n<b>x</b>'],
    ['with a raw pre', '\n\n<pre data-export-pre="1-x:0">\n\nraw</pre>'],
  ])("keeps a code block's leading blank line %s", (_, rest) => {
    const html = body(`\`\`\`\n\ncode\n\`\`\`\n\n$$\n\nx\n$$${rest}`);
    expect(html).toMatch(/^<pre><code>\ncode\n<\/code><\/pre>\n<span class="katex-display">/);
    if (rest.includes('pre')) expect(html).toContain('<pre>\nraw</pre>');
  });

  it('leaves code without a language and inline code alone', () => {
    expect(body('```\nconst a = 1\n```')).toBe('<pre><code>const a = 1\n</code></pre>');
    expect(body('`const a`')).toBe('<p><code>const a</code></p>');
  });

  it('gives the same text in the worker', () => {
    const markdown = `# T\n\n<u>raw</u> $x$ ==m==\n\n\`\`\`js\nlet a\n\`\`\`\n\n[^1]\n\n[^1]: n`;
    expect(answerBodyRequest({ id: 7, markdown })).toEqual({ id: 7, html: body(markdown) });
  });

  // The whole pipeline twice over 80 KB: seconds on a loaded machine.
  it('gives a large text the same on the page and off it', { timeout: 60_000 }, async () => {
    const markdown = generateMarkdown(80 * 1024);
    expect(await renderBodyHtmlOffThread(markdown)).toBe(body(markdown));
  });

  // The whole pipeline twice over 20 KB: seconds on a loaded machine.
  it('skips parsing raw HTML only where that changes nothing', { timeout: 60_000 }, () => {
    // The steps as listed, with raw HTML always parsed.
    const reference = unified()
      .use(remarkParse)
      .use(remarkFrontmatter)
      .use(remarkGfm)
      .use(remarkMath)
      .use(dollarMathPlugin)
      .use(endUnclosedHtmlPlugin)
      .use(remarkRehype, { allowDangerousHtml: true, clobberPrefix: '' })
      .use(rehypeRaw)
      .use(rehypeSanitize, exportSanitizeSchema)
      .use(fragmentLinksPlugin)
      .use(markSyntaxPlugin)
      .use(typesetMathPlugin)
      .use(highlightCodePlugin)
      .use(rehypeStringify, { allowDangerousHtml: true });
    const markdown =
      generateMarkdown(20 * 1024) + '\n\nFoot[^a] ==m== <x\n\n[^a]: n\n\n* a\n\n  b\n';
    expect(body(markdown)).toBe(String(reference.processSync(markdown)));
  });
});

describe('decodeBasicEntities', () => {
  it.each([
    ['&amp;&lt;&gt;&quot;', '&<>"'],
    ['&#39;&#x27;&#X27;', "'''"],
    ['&#x26;&#x3C;', '&<'],
    ['&amp;lt;', '&lt;'],
    ['&#x26;amp;', '&amp;'],
    ['&nbsp; &#x110000;', '&nbsp; &#x110000;'],
    ['plain', 'plain'],
  ])('%s', (text, decoded) => {
    expect(decodeBasicEntities(text)).toBe(decoded);
  });
});

describe('diagrams', () => {
  const fence = (source: string) => `\`\`\`mermaid\n${source}\n\`\`\``;

  it('draws a diagram from its exact source, "<" and "&" included', async () => {
    const source = 'classDiagram\nAnimal <|-- Duck : "a & b"';
    const html = await markdownToBodyHtml(fence(source));
    expect(mermaid.render).toHaveBeenCalledTimes(1);
    expect(mermaid.render.mock.calls[0][1]).toBe(`${source}\n`);
    expect(html).toMatch(/^<div class="mermaid"><svg id="export-mmd-\d+">/);
  });

  it('numbers diagrams across calls and leaves a refused one as code', async () => {
    const first = await markdownToBodyHtml(`${fence('graph TD; A-->B')}\n\n${fence('refuse')}`);
    const second = await markdownToBodyHtml(fence('graph TD; C-->D'));
    const ids = [first, second].flatMap((html) =>
      Array.from(html.matchAll(/id="export-mmd-(\d+)"/g), (m) => Number(m[1])),
    );
    const attempted = mermaid.render.mock.calls.map(([id]) => Number(id.slice(11)));
    expect(attempted).toEqual([attempted[0], attempted[0] + 1, attempted[0] + 2]);
    expect(ids).toEqual([attempted[0], attempted[2]]);
    expect(first).toContain('<pre><code class="hljs language-mermaid">refuse\n</code></pre>');
  });

  it('draws a repeated source once, under an id per block', async () => {
    const html = await markdownToBodyHtml(
      [fence('graph TD; A-->B'), fence('refuse'), fence('graph TD; A-->B'), fence('refuse')].join(
        '\n\n',
      ),
    );
    expect(mermaid.render.mock.calls.map(([, source]) => source)).toEqual([
      'graph TD; A-->B\n',
      'refuse\n',
    ]);
    const ids = Array.from(html.matchAll(/<svg id="(export-mmd-\d+)"/g), (m) => m[1]);
    expect(ids).toHaveLength(2);
    expect(new Set(ids).size).toBe(2);
    expect(html.split('language-mermaid">refuse').length - 1).toBe(2);
  });

  it('keeps ids distinct when two conversions run at once', async () => {
    const pages = await Promise.all([
      markdownToBodyHtml(`${fence('graph TD; A-->B')}\n\n${fence('graph TD; B-->C')}`),
      markdownToBodyHtml(fence('graph TD; C-->D'), 'dark'),
    ]);
    const ids = pages.flatMap((html) =>
      Array.from(html.matchAll(/id="(export-mmd-\d+)"/g), (m) => m[1]),
    );
    expect(new Set(ids).size).toBe(3);
  });

  it('draws in "neutral", or "dark" for the dark mode', async () => {
    await markdownToBodyHtml(fence('graph TD; A-->B'), 'dark');
    await markdownToBodyHtml(fence('graph TD; A-->B'));
    const themes = mermaid.initialize.mock.calls.map(([config]) => config.theme);
    expect(themes).toEqual(['dark', 'neutral']);
  });

  it('loads no Mermaid without a diagram', async () => {
    expect(await markdownToBodyHtml('```js\nx\n```')).toContain('language-js');
    expect(mermaid.render).not.toHaveBeenCalled();
  });
});
