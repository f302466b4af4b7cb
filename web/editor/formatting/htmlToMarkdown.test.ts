// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { escapeMarkdownText, htmlToMarkdown, inlineCode } from './htmlToMarkdown';

describe('htmlToMarkdown', () => {
  it.each([
    [
      'headings and paragraphs',
      '<h2> Title </h2><p>Some <b>bold</b> and <i>it</i>.</p>',
      '## Title\n\nSome **bold** and *it*.',
    ],
    [
      'text after a list starts a paragraph of its own',
      '<ul><li>one</li><li>two</li></ul>after',
      '- one\n- two\n\nafter',
    ],
    [
      'nested lists with checkboxes',
      '<ul><li><input type="checkbox" checked>done<ul><li><input type="checkbox">sub</li></ul></li><li>plain</li></ul>',
      '- [x] done\n  - [ ] sub\n- plain',
    ],
    ['ordered list from its start', '<ol start="3"><li>c</li><li>d</li></ol>', '3. c\n4. d'],
    [
      'ordered list with a bad start',
      '<ol start="0"><li>a</li></ol><ol start="x"><li>b</li></ol>',
      '1. a\n\n1. b',
    ],
    ['second lines of an item are indented', '<ol><li><p>a</p><p>b</p></li></ol>', '1. a\n\n   b'],
    [
      'inline code with backticks',
      '<p><code>a`b</code> and <code>`x</code></p>',
      '``a`b`` and `` `x ``',
    ],
    [
      'code block with a longer fence and its language',
      '<pre><code class="language-js">let a = "```";\n</code></pre>',
      '````js\nlet a = "```";\n````',
    ],
    ['code block text is not escaped', '<pre>*a* [b]</pre>', '```\n*a* [b]\n```'],
    [
      'tables with pipes, line breaks and short rows',
      '<table><tr><th>a|b</th><th>c</th></tr><tr><td>x<br>y</td></tr><tr></tr></table>',
      '| a\\|b | c |\n| --- | --- |\n| x<br>y |  |',
    ],
    [
      'links and images',
      '<a href="https://x.org/a b">site</a> <img src="p.png" alt="[pic]">',
      '[site](<https://x.org/a b>) ![\\[pic\\]](p.png)',
    ],
    ['an anchor without href is its text', '<a name="x">text</a>', 'text'],
    ['an image without source is nothing', 'a<img alt="x">b', 'ab'],
    ['quotes', '<blockquote><p>one</p><p>two</p></blockquote>', '> one\n> two'],
    [
      'kept tags and marks',
      '<u>u</u><sup>2</sup><mark>m</mark><s>s</s>',
      '<u>u</u><sup>2</sup>==m==~~s~~',
    ],
    ['white space outside the markers', '<b>bold </b>next', '**bold** next'],
    [
      'scripts, styles and inputs give nothing',
      '<script>x()</script><style>p{}</style><input value="v">t',
      't',
    ],
    ['a block after inline text starts a paragraph', 'a<hr>b<p>c</p>', 'a\n\n---\n\nb\n\nc'],
    ['a heading is one line, an empty one nothing', '<h3>a<br>b</h3><h1> </h1>c', '### a b\n\nc'],
    ['white space runs read as one space', '<p>a\n        b</p>', 'a b'],
  ])('%s', (_name, html, markdown) => {
    expect(htmlToMarkdown(html)).toBe(markdown);
  });

  it.each([
    [
      'emphasis, code and links',
      '<p>2*3 and `x` [y] &lt;tag&gt;</p>',
      '2\\*3 and \\`x\\` \\[y\\] \\<tag>',
    ],
    ['math, marks, tildes and carets', '<p>$5 ==a== ~b^</p>', '\\$5 \\=\\=a\\=\\= \\~b\\^'],
    ['a heading at a line start', '<p># not a heading</p>', '\\# not a heading'],
    [
      'a list at a line start',
      '<p>1. not a list</p><p>- nor this</p><p>+</p>',
      '1\\. not a list\n\n\\- nor this\n\n\\+',
    ],
    ['a quote at a line start', '<div>&gt; quoted</div>', '\\> quoted'],
    ['a rule at a line start', '<p>---</p>', '\\---'],
    ['mid-line markers stay', '<p>a # b - c 1. d &gt; e</p>', 'a # b - c 1. d > e'],
    ['line start inside emphasis', '<p><b>1. x</b></p>', '**1\\. x**'],
    ['underscores inside words stay', '<p>snake_case _em_</p>', 'snake_case \\_em\\_'],
    ['backslashes before punctuation', '<p>a\\*b a\\b</p>', 'a\\\\\\*b a\\b'],
    ['entities', '<p>&amp;amp; &amp; x</p>', '\\&amp; & x'],
  ])('escapes %s', (_name, html, markdown) => {
    expect(htmlToMarkdown(html)).toBe(markdown);
  });

  // jsdom's parser takes quadratic time on deep nesting (WebKit's stops
  // nesting at a few hundred levels), so a thousand levels stand for more.
  it.each([
    ['blocks', '<div>', '</div>'],
    ['inline elements', '<b>', '</b>'],
    ['lists', '<ul><li>', '</li></ul>'],
  ])('survives %s nested a thousand levels deep', { timeout: 60_000 }, (_name, open, close) => {
    const html = open.repeat(1000) + 'deep *text*' + close.repeat(1000);
    expect(htmlToMarkdown(html)).toContain('deep \\*text\\*');
  });

  it('survives unclosed tags', () => {
    const markdown = htmlToMarkdown('<ul><li>a<li><b>b<table><tr><td>c<p>d');
    expect(markdown).toMatch(/^- a\n- \*\*b/);
    expect(markdown).toContain('| c<br>d |');
  });

  it('converts megabytes of HTML', { timeout: 60_000 }, () => {
    const html = '<p>word <b>bold</b> <a href="x">link</a></p>'.repeat(40000);
    const markdown = htmlToMarkdown(html);
    expect(markdown.startsWith('word **bold** [link](x)\n\nword')).toBe(true);
  });
});

describe('inline code spans', () => {
  it.each([
    ['plain', '`plain`'],
    ['a`b', '``a`b``'],
    ['``x', '``` ``x ```'],
    [' lead', '`  lead `'],
    ['', ''],
  ])('%j', (text, code) => {
    expect(inlineCode(text)).toBe(code);
  });
});

describe('text escaping', () => {
  it('leaves plain prose alone', () => {
    const prose = 'It was 3 p.m., the end (of it) — “quoted” and 50% done!';
    expect(escapeMarkdownText(prose, true)).toBe(prose);
  });
});
