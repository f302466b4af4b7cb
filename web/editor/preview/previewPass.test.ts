// @vitest-environment jsdom
import { insertBracket } from '@codemirror/autocomplete';
import { ensureSyntaxTree } from '@codemirror/language';
import { EditorSelection, EditorState, type Range } from '@codemirror/state';
import type { Decoration } from '@codemirror/view';
import { beforeAll, describe, expect, it } from 'vitest';
import { setLocale } from '../../base/messages';
import { editorMarkdown, visibleDecorations } from '../core';
import { formattingTyping } from '../formatting';
import { CodeBlockWidget } from './widgets';
import { readDocumentFacts } from './textReading';
import { HtmlBlockWidget } from './widgets';
import { InlineMathWidget, MathBlockWidget } from './widgets';
import { MermaidWidget } from './widgets';
import { atomicRangesShown, previewDecorationsExtension, previewStateOf } from './previewField';
import { buildPreviewDecorations } from './previewPass';
import { FrontMatterWidget, MetadataWidget, TextWidget } from './widgets';
import { footnoteNumbers } from './textReading';
import { findMath } from '../../base/markdown';
import { Decoration as Deco } from '@codemirror/view';
import { createRequire } from 'node:module';

beforeAll(() => setLocale('en'));

function stateOf(doc: string, caret = 0): EditorState {
  const state = EditorState.create({
    doc,
    selection: EditorSelection.cursor(caret),
    extensions: [editorMarkdown()],
  });
  // The state's own tree is the one its creation parsed within a time slice,
  // which a loaded machine can spend before the end of even a short text;
  // the pass reads that tree. Parsed to the end, the tree goes into a next
  // state, whose tree is then whole.
  ensureSyntaxTree(state, state.doc.length, 5000);
  return state.update({}).state;
}

function pass(doc: string, caret = 0) {
  const state = stateOf(doc, caret);
  const build = buildPreviewDecorations(
    state,
    { from: 0, to: state.doc.length },
    { filePath: null, facts: readDocumentFacts(state.doc) },
  );
  return { state, ...build };
}

const lineClasses = (lines: Range<Decoration>[], doc: string) =>
  lines.map((r) => ({
    line: doc.slice(0, r.from).split('\n').length,
    cls: r.value.spec.class as string,
    style: (r.value.spec.attributes?.style as string | undefined) ?? '',
  }));

/** The text left on screen when the visible decorations hide or replace their ranges. */
function shown(doc: string, caret = 0): string {
  const { state, statics } = pass(doc, caret);
  const visible = visibleDecorations(Deco.set(statics, true), state, false);
  let out = '';
  let pos = 0;
  visible.between(0, doc.length, (from, to, deco) => {
    if (!(deco.spec.widget !== undefined || deco.point)) return;
    if (from < pos) return;
    out += doc.slice(pos, from);
    const widget = deco.spec.widget;
    if (widget instanceof TextWidget) out += `{${widget.text}}`;
    else if (widget) out += `[${widget.constructor.name}]`;
    pos = to;
  });
  return out + doc.slice(pos);
}

describe('preview pass: inline syntax', () => {
  it.each([
    ['# Title', 0, '# Title'],
    ['# Title', 7, '# Title'],
    ['x\n\n# Title', 0, 'x\n\nTitle'],
    ['**bold** and *it*', 15, 'bold and *it*'],
    ['a **bold** b', 0, 'a bold b'],
    ['~~gone~~ x', 10, 'gone x'],
    ['`code` x', 8, 'code x'],
    ['[site](https://a.b "t") x', 25, 'site x'],
    ['<https://a.b> x', 15, 'https://a.b x'],
    ['a\\*b', 4, 'a*b'],
    ['- item', 6, 'item'],
    ['1. item', 7, 'item'],
    ['> quoted', 8, 'quoted'],
    ['> ```\n> x\n> ```\n\nz', 18, '\nx\n\n\nz'],
    ['> ```\n> x\n> ```\n\nz', 5, '```\nx\n\n\nz'],
    ['> ```\n> x\n>\n> y', 0, '```\nx\n\ny'],
    ['[ ] write', 9, 'write'],
    ['x &amp; y', 0, 'x {&} y'],
    ['==mark== x', 10, 'mark x'],
    ['==a\nb==', 0, '==a\nb=='],
    ['<u>x</u> y', 10, 'x y'],
    ['<u>x\n</u> y', 0, '<u>x\n</u> y'],
    ['![d](u)', 3, '![d](u)'],
    ['![d](u)', 0, '[ImageWidget]'],
    ['![d](u)', 7, '[ImageWidget]'],
    ['a ![d](u) b', 5, 'a ![d](u) b'],
    ['[r]: https://a.b ()', 18, '[r]: https://a.b ()'],
    ['[r]: https://a.b', 16, '[MetadataWidget]'],
    ['[^1]: see ()', 11, '[^1]: see ()'],
    ['[^1]: see ()', 0, '[MetadataWidget]'],
  ])('%j with the caret at %i shows %j', (doc, caret, expected) => {
    expect(shown(doc, caret)).toBe(expected);
  });

  // Brackets hide as link marks only around a link: an inline link, or a
  // reference that a definition resolves; the caret is away from the line.
  it.each([
    ['array[0] x\n\nz', 'array[0] x\n\nz'],
    ['see [deps] and [x]\n\nz', 'see [deps] and [x]\n\nz'],
    ['[*e*] x\n\nz', '[e] x\n\nz'],
    ['[a][nope] x\n\nz', '[a][nope] x\n\nz'],
    ['[a]() x\n\nz', 'a x\n\nz'],
    ['[r] [a][r] [R][] x\n\n[r]: https://a.b\n\nz', 'r a R x\n\n[MetadataWidget]\n\nz'],
  ])('%j shows %j', (doc, expected) => {
    expect(shown(doc, doc.length)).toBe(expected);
  });

  // CommonMark's own examples (from the npm package of its test cases) of character
  // references, and of brackets that look like links, images or definitions
  // without being any; the caret is at the end, away from them.
  const commonMark = (
    createRequire(import.meta.url)('commonmark-spec') as {
      tests: { number: number; markdown: string }[];
    }
  ).tests;
  it.each([
    [25, '{\u00a0} {&} {©} {Æ} {Ď}\n{¾} {ℋ} {ⅆ}\n{∲} {≧̸}\n'],
    [26, '{#} {Ӓ} {Ϡ} {\ufffd}\n'],
    [201, '[foo]: <bar>(baz)\n\n[foo]\n'],
    [212, '[CodeBlockWidget]\n\n[foo]\n'],
    [213, 'Foo\n[bar]: /baz\n\n[bar]\n'],
    [590, '![[foo]]\n\n[[foo]]: /url "title"\n'],
  ])('shows CommonMark example %i as %j', (number, expected) => {
    const doc = commonMark.find((example) => example.number === number)?.markdown ?? '';
    expect(shown(doc, doc.length)).toBe(expected);
  });

  // Entities that are no character reference stay as written.
  it.each([
    ['&#x0; &#X41; &#xD800; &#1114112; x', '{\ufffd} {A} {\ufffd} {\ufffd} x'],
    ['&#87654321; &#x1234567; &nope; &copyx; x', '&#87654321; &#x1234567; &nope; &copyx; x'],
  ])('shows the references in %j as %j', (doc, expected) => {
    expect(shown(doc, doc.length)).toBe(expected);
  });

  it.each([
    ['![d]\n\n[d]: /u.png\n\nz', '[ImageWidget]\n\n[MetadataWidget]\n\nz'],
    [
      '![d][r] ![e][]\n\n[r]: /u.png\n[e]: /v.png\n\nz',
      '[ImageWidget] [ImageWidget]\n\n[MetadataWidget]\n[MetadataWidget]\n\nz',
    ],
    ['![d] and ![e][none]\n\nz', '![d] and ![e][none]\n\nz'],
  ])('draws images by reference only where a definition resolves them: %j', (doc, expected) => {
    expect(shown(doc, doc.length)).toBe(expected);
  });

  it('marks only links as links', () => {
    const marked = (doc: string) =>
      pass(doc, doc.length)
        .statics.filter((r) => r.value.spec.class === 'cm-md-link')
        .map((r) => doc.slice(r.from, r.to));
    expect(marked('[x] and [y](u)\n\nz')).toEqual(['[y](u)']);
  });

  it('reveals a heading right after its last character and hides it elsewhere', () => {
    const doc = '# Title\n\nnext';
    expect(shown(doc, 7)).toBe(doc);
    expect(shown(doc, 10)).toBe('Title\n\nnext');
  });

  it('gives headings, quotes, tasks and list items their line classes', () => {
    const doc = '## H\n\n> q\n\n- [x] done\n\n10. ten\n    - inner';
    const classes = lineClasses(pass(doc).lines, doc);
    expect(classes).toContainEqual({ line: 1, cls: 'md-heading md-heading-2', style: '' });
    expect(classes).toContainEqual({ line: 3, cls: 'md-blockquote', style: '' });
    expect(classes).toContainEqual({ line: 5, cls: 'md-task-item md-task-done', style: '' });
    const ordered = classes.find((c) => c.line === 7 && c.cls === 'md-list-item md-ordered-list');
    expect(ordered?.style).toContain('--md-list-marker-width: 2.04em');
    expect(ordered?.style).toContain('--md-marker: "10."');
    const inner = classes.filter((c) => c.line === 8).map((c) => c.style);
    expect(inner[inner.length - 1]).toContain('+ 24px');
  });

  it('marks blank lines, a second one as extra', () => {
    const doc = 'a\n\n\nb';
    const classes = lineClasses(pass(doc).lines, doc).filter((c) => c.cls.startsWith('md-blank'));
    expect(classes).toEqual([
      { line: 2, cls: 'md-blank-line', style: '' },
      { line: 3, cls: 'md-blank-line md-blank-line-extra', style: '' },
    ]);
  });

  it('links a safe <a> and hides the tags of a refused one without linking', () => {
    const safe = pass('<a href="https://x.y">go</a>').statics;
    const link = safe.find((r) => r.value.spec.class === 'cm-md-link');
    expect(link?.value.spec.attributes).toEqual({ 'data-html-href': 'https://x.y' });
    const refused = pass('<a href="javascript:alert(1)">go</a>');
    expect(refused.statics.some((r) => r.value.spec.class === 'cm-md-link')).toBe(false);
    expect(shown('<a href="javascript:alert(1)">go</a> x', 37)).toBe('go x');
  });
});

describe('preview pass: widgets', () => {
  const widgets = (doc: string) =>
    pass(doc)
      .statics.filter((r) => r.value.spec.widget)
      .map((r) => r.value.spec.widget);

  // Heights the program draws these blocks at in the default theme. Before
  // a block is drawn the view lays the document out with the widget's
  // estimate; one far off (a block of fifty lines counted as one line of
  // text) moves everything below it when the block comes into view.
  it.each([
    ['```js\nlet a;\n```', 82],
    ['```js\n' + 'let a;\n'.repeat(19) + 'let b;\n```', 424],
    ['```\n' + 'a line of code\n'.repeat(49) + 'the last line\n```', 964],
    ['    indented\n    code', 100],
  ])('estimates a code block near its drawn height (%#)', (markdown, drawn) => {
    const [widget] = widgets(markdown) as CodeBlockWidget[];
    expect(widget.estimatedHeight).toBeGreaterThan(drawn * 0.85);
    expect(widget.estimatedHeight).toBeLessThan(drawn * 1.15);
  });

  it('draws whole-line blocks as widgets and keeps fences inside lists as hidden syntax', () => {
    expect(widgets('```js\nlet a;\n```')[0]).toBeInstanceOf(CodeBlockWidget);
    expect((widgets('```js\nlet a;\n```')[0] as CodeBlockWidget).code).toBe('let a;');
    expect(widgets('```mermaid\ngraph TD\n```')[0]).toBeInstanceOf(MermaidWidget);
    expect(widgets('    indented\n    code')[0]).toMatchObject({
      code: 'indented\ncode',
      indented: true,
    });
    expect(widgets('$$\nx^2\n$$')[0]).toBeInstanceOf(MathBlockWidget);
    expect(widgets('<div>\nhi\n</div>')[0]).toBeInstanceOf(HtmlBlockWidget);
    expect(widgets('- item\n\n  ```js\n  a\n  ```')).toEqual([]);
    expect(widgets('> ```js\n> a\n> ```')).toEqual([]);
  });

  it.each([
    ['---\ntitle: x\n---', 'title: x'],
    ['---\ntitle: x\n---\n', 'title: x'],
    ['---\ntitle: x\nn: 1\n---\n\ntext', 'title: x\nn: 1'],
  ])(
    'draws the front matter of %j as one widget, also when it is the whole document',
    (doc, raw) => {
      const found = widgets(doc).filter(
        (w): w is FrontMatterWidget => w instanceof FrontMatterWidget,
      );
      expect(found.map((w) => w.body)).toEqual([raw]);
    },
  );

  it('leaves an unclosed fence as text', () => {
    expect(widgets('```js\nlet a;')).toEqual([]);
  });

  it('skips formulas in fenced and indented code', () => {
    expect(widgets('```\n$x$\n```').some((w) => w instanceof InlineMathWidget)).toBe(false);
    expect(widgets('    $x$ and [^1]').every((w) => w instanceof CodeBlockWidget)).toBe(true);
    expect(widgets('a `$x$` b')).toEqual([]);
  });

  it('numbers footnotes by first reference and shows definition lines as widgets', () => {
    const doc = 'a[^b] c[^a]\n\n[^a]: first\n[^b]: second';
    const all = widgets(doc);
    const refs = all.filter((w): w is TextWidget => w instanceof TextWidget).map((w) => w.text);
    expect(refs).toEqual(['1', '2']);
    const definitions = all.filter((w): w is MetadataWidget => w instanceof MetadataWidget);
    expect(definitions.map((d) => d.previewText)).toEqual([
      'Footnote 2 · first',
      'Footnote 1 · second',
    ]);
  });

  it('uses the later definition of a label twice defined', () => {
    const doc = '[x]: https://one\n[x]: https://two\n\n[go][x]';
    const previews = widgets(doc)
      .filter((w): w is MetadataWidget => w instanceof MetadataWidget)
      .map((w) => w.previewText);
    expect(previews).toEqual([
      'Link definition · x → https://two',
      'Link definition · x → https://two',
    ]);
  });

  it('widens a details element with blank lines into one HTML block', () => {
    const doc = '<details>\n<summary>S</summary>\n\n**body**\n\n</details>\n\nafter';
    const html = widgets(doc).filter((w): w is HtmlBlockWidget => w instanceof HtmlBlockWidget);
    expect(html).toHaveLength(1);
    expect(html[0].html).toBe('<details>\n<summary>S</summary>\n\n**body**\n\n</details>');
  });
});

describe('preview pass: a paragraph of megabytes', () => {
  it('decorates around the window only, not the whole line', () => {
    const unit = 'word **bold** and $x$ then ';
    const doc = unit.repeat(Math.ceil(400_000 / unit.length));
    const state = stateOf(doc, doc.length);
    const window = { from: doc.length - 2000, to: doc.length };
    const build = buildPreviewDecorations(state, window, {
      filePath: null,
      facts: readDocumentFacts(state.doc),
    });
    const positions = build.statics.map((r) => r.from);
    expect(Math.min(...positions)).toBeGreaterThan(doc.length - 30_000);
    // Around the window the line is decorated as usual.
    expect(build.statics.some((r) => r.from >= window.from && r.value.spec.widget)).toBe(true);
  });
});

describe('preview pass: a long paragraph or list without blank lines', () => {
  const build = (doc: string, window: { from: number; to: number }) => {
    const state = stateOf(doc);
    return buildPreviewDecorations(state, window, {
      filePath: null,
      facts: readDocumentFacts(state.doc),
    });
  };
  const describeRange = (r: Range<Decoration>) =>
    `${r.from}-${r.to}:${r.value.spec.class ?? ''}:${r.value.spec.widget?.constructor.name ?? ''}`;

  it("reads a change log's list of commits at the window's own lines, decorated as in a whole build", () => {
    const items: string[] = [];
    for (let n = 0; n < 3000; n++)
      items.push(
        `* [[\`${(n * 7919).toString(16).padStart(10, '0')}\`](https://github.com/nodejs/node/commit/${n})] - ` +
          `**test**: fix case ${n} (Someone) [#${n}](https://github.com/nodejs/node/pull/${n})`,
      );
    const doc = '# Changes\n\n' + items.join('\n') + '\n';
    const from = Math.floor(doc.length / 2);
    const window = { from, to: from + 3000 };
    const windowed = build(doc, window);
    const firstLine = doc.lastIndexOf('\n', from) + 1;
    const lastLineEnd = doc.indexOf('\n', window.to);
    const positions = [...windowed.statics, ...windowed.lines].map((r) => r.from);
    expect(Math.min(...positions)).toBeGreaterThanOrEqual(firstLine);
    expect(Math.max(...positions)).toBeLessThanOrEqual(lastLineEnd);
    const whole = build(doc, { from: 0, to: doc.length });
    const inWindow = (r: Range<Decoration>) => r.from >= firstLine && r.to <= lastLineEnd;
    expect(windowed.statics.map(describeRange)).toEqual(
      whole.statics.filter(inWindow).map(describeRange),
    );
  });

  it('reads back to the start of a formula that the window starts or ends within', () => {
    const lines = ['Intro', '', '$$'];
    for (let n = 0; n < 300; n++) lines.push(`a_{${n}} = ${n} \\\\`);
    lines.push('$$', 'After');
    const doc = lines.join('\n') + '\n';
    const formulaFrom = doc.indexOf('$$');
    const formulaTo = doc.lastIndexOf('$$') + 2;
    const middle = Math.floor((formulaFrom + formulaTo) / 2);
    for (const window of [
      { from: middle, to: middle + 500 },
      { from: middle - 500, to: middle },
      { from: middle - 200, to: middle + 200 },
    ]) {
      const blocks = build(doc, window)
        .statics.filter((r) => r.value.spec.block)
        .map((r) => `${r.from}-${r.to}:${r.value.spec.widget?.constructor.name}`);
      expect(blocks, `window ${window.from}-${window.to}`).toEqual([
        `${formulaFrom}-${formulaTo}:MathBlockWidget`,
      ]);
    }
  });
});

describe('findMath', () => {
  it.each([
    ['$5 and $6', []],
    ['$ x$', []],
    ['a $$x$$ b', [{ tex: 'x', block: false }]],
    ['$$\nx\n$$', [{ tex: 'x', block: true }]],
    [
      '$a$ and $b$',
      [
        { tex: 'a', block: false },
        { tex: 'b', block: false },
      ],
    ],
    ['\\$a$', []],
    ['$a\nb$', []],
    ['lone $', []],
  ])('%j', (text, expected) => {
    expect(findMath(text).map(({ tex, block }) => ({ tex, block }))).toEqual(expected);
  });
});

describe('footnoteNumbers', () => {
  it('counts references first, then labels only defined', () => {
    expect([...footnoteNumbers('[^z]: def\nx[^b] y[^A] [^b]\n[^a]: a')]).toEqual([
      ['b', 1],
      ['a', 2],
      ['z', 3],
    ]);
  });
});

// Thirty edits of a 30 KB text, each built twice: seconds on a loaded machine.
describe('preview field', { timeout: 60_000 }, () => {
  it('builds for a window only and equals a whole-document build there after random edits', () => {
    const parts = [
      '# H\n',
      'a **b** c\n',
      '- [ ] t\n',
      '$x$ y\n',
      '```js\nq\n```\n',
      '\n',
      '==m==\n',
    ];
    let doc = '';
    for (let i = 0; i < 3000; i++) doc += parts[i % parts.length];
    let state = EditorState.create({
      doc,
      extensions: [
        editorMarkdown(),
        previewDecorationsExtension({ filePath: null, readOnly: false }),
      ],
    });
    let seed = 7;
    const random = () => {
      seed = (seed * 16807) % 2147483647;
      return seed / 2147483647;
    };
    for (let i = 0; i < 30; i++) {
      const at = Math.floor(random() * state.doc.length);
      const insert = parts[Math.floor(random() * parts.length)];
      state = state.update({ changes: { from: at, insert } }).state;
    }
    ensureSyntaxTree(state, state.doc.length, 5000);
    state = state.update({ effects: [] }).state;
    const preview = previewStateOf(state)!;
    const { from, to } = preview.window;
    const whole = buildPreviewDecorations(
      state,
      { from: 0, to: state.doc.length },
      { filePath: null, facts: readDocumentFacts(state.doc) },
    );
    const inWindow = (r: Range<Decoration>) => r.from >= from + 200 && r.to <= to - 200;
    const describeRange = (r: Range<Decoration>) =>
      `${r.from}-${r.to}:${r.value.spec.class ?? ''}:${r.value.spec.widget?.constructor.name ?? ''}`;
    const windowed: string[] = [];
    preview.statics.between(from, to, (a, b, value) => {
      if (inWindow({ from: a, to: b } as Range<Decoration>))
        windowed.push(
          `${a}-${b}:${value.spec.class ?? ''}:${value.spec.widget?.constructor.name ?? ''}`,
        );
    });
    const expected = Deco.set(whole.statics, true);
    const all: string[] = [];
    expected.between(from, to, (a, b, value) => {
      if (inWindow({ from: a, to: b } as Range<Decoration>))
        all.push(
          `${a}-${b}:${value.spec.class ?? ''}:${value.spec.widget?.constructor.name ?? ''}`,
        );
    });
    expect(windowed.length).toBeGreaterThan(50);
    expect(windowed).toEqual(all);
    expect(describeRange).toBeTypeOf('function');
    expect(to - from).toBeLessThan(state.doc.length);
  });
});

describe('preview field: typing with bracket closing', () => {
  /** Types `text` character by character as the editor does: brackets close, a closer steps over. */
  function typeInto(text: string, check: (state: EditorState) => void): EditorState {
    let state = EditorState.create({
      extensions: [
        editorMarkdown(),
        formattingTyping(),
        previewDecorationsExtension({ filePath: null, readOnly: false }),
      ],
    });
    for (const character of text) {
      const at = state.selection.main.head;
      const tr =
        insertBracket(state, character) ??
        state.update({
          changes: { from: at, insert: character },
          selection: EditorSelection.cursor(at + character.length),
          userEvent: 'input.type',
        });
      state = tr.state;
      ensureSyntaxTree(state, state.doc.length, 5000);
      state = state.update({}).state;
      check(state);
    }
    return state;
  }

  /** No drawn widget or atomic range holds the caret strictly inside: the next key lands there. */
  function caretIsFree(state: EditorState) {
    const preview = previewStateOf(state)!;
    const caret = state.selection.main.head;
    const before = state.doc.sliceString(0, caret);
    for (const part of [preview.visible.shaping, preview.visible.flowing])
      part.between(caret, caret, (from, to, decoration) => {
        if (decoration.spec.widget && from < caret && caret < to)
          expect.fail(`a widget covers the caret after "${before}"`);
      });
    atomicRangesShown(preview, state).between(caret, caret, (from, to) => {
      if (from < caret && caret < to)
        expect.fail(`an atomic range holds the caret after "${before}"`);
    });
  }

  it.each([
    ['an image', '![dot](data:image/png;base64,AAAA)', 'ImageWidget'],
    ['an image in text', 'a ![dot](u.png) b', 'ImageWidget'],
    ['a link', 'see [site](https://example.com) now', null],
    ['a reference link', 'see [site][ref] now', null],
    ['a link definition with a title', '[ref]: https://example.org (the title)', 'MetadataWidget'],
    ['a footnote definition', '[^1]: a note (with words)', 'MetadataWidget'],
    ['inline code with brackets', 'a `f(x[0]) {}` b', null],
    ['an inline formula with braces', 'a $x^{2}$ b', 'InlineMathWidget'],
  ])('keeps the caret in the text typing %s', (_name, text, drawn) => {
    const state = typeInto(text, caretIsFree);
    expect(state.doc.toString()).toBe(text);
    const widgets: string[] = [];
    previewStateOf(state)!.statics.between(0, state.doc.length, (_a, _b, decoration) => {
      if (decoration.spec.widget) widgets.push(decoration.spec.widget.constructor.name);
    });
    if (drawn) expect(widgets).toContain(drawn);
  });
});

describe('linkTargetAt', () => {
  it.each([
    ['<me@example.com>', 3, 'mailto:me@example.com'],
    ['[go](https://a.b)', 1, 'https://a.b'],
    ['[go][x]\n\n[x]: https://ref', 1, 'https://ref'],
    ['[x]\n\n[x]: https://short', 1, 'https://short'],
    ['note[^1]\n\n[^1]: n', 5, null],
    ['plain', 2, null],
  ])('%j at %i', async (doc, pos, expected) => {
    const { linkTargetAt } = await import('./contentEvents');
    let state = EditorState.create({
      doc,
      extensions: [
        editorMarkdown(),
        previewDecorationsExtension({ filePath: null, readOnly: false }),
      ],
    });
    ensureSyntaxTree(state, state.doc.length, 5000);
    state = state.update({}).state;
    expect(linkTargetAt(state, pos)).toBe(expected);
  });
});
