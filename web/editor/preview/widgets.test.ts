// @vitest-environment jsdom
import { ensureSyntaxTree } from '@codemirror/language';
import { history, undo } from '@codemirror/commands';
import { EditorState } from '@codemirror/state';
import { EditorView } from '@codemirror/view';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { setLocale } from '../../base/messages';
import { flushPendingEditorChanges } from '../core';
import { rebuildHtml } from '../htmlElements';
import { setImageSourceServices } from '../host';
import { createEditorCore, type EditorCore, stubLayoutForEditorTests } from '../testSupport';
import { sourceText } from '../blocks';
import { CodeBlockWidget, codeLinesHtml, highlightCode } from './widgets';
import { closedByTypedFence, defaultFence, fencedBlock, readFence } from './widgets';
import { mathBlockMarkdown } from './widgets';
import { mermaidMarkdown } from './widgets';
import { frontMatterMarkdown } from './widgets';

stubLayoutForEditorTests();
beforeAll(() => setLocale('en'));

const html = (input: string, path: string | null = '/docs/a.md') => {
  const host = document.createElement('div');
  host.appendChild(rebuildHtml(input, path));
  return host.innerHTML;
};

describe('HTML element rules', () => {
  beforeAll(() =>
    setImageSourceServices({
      resolveImageSrc: (doc, src) => (doc ? `/docs/${src}` : src),
      pendingImageUrl: () => null,
    }),
  );

  it.each([
    ['<b onclick="x()">b</b>', '<b>b</b>'],
    ['<img src="x" onerror="y()">', '<img loading="lazy" draggable="false" src="asset:///docs/x">'],
    ['<img src="javascript:alert(1)">', '<img loading="lazy" draggable="false">'],
    ['<img src="data:image/png;base64,AA">', '<img loading="lazy" draggable="false">'],
    [
      '<img src="https://x.y/a.png" width="20" height="2x">',
      '<img width="20" loading="lazy" draggable="false" src="https://x.y/a.png">',
    ],
    ['<a href="javascript:alert(1)" title="t">x</a>', '<a title="t">x</a>'],
    [
      '<a href="https://x.y">x</a>',
      '<a class="cm-md-link" data-html-href="https://x.y" role="link" tabindex="0">x</a>',
    ],
    ['<svg><script>alert(1)</script></svg>ok', 'ok'],
    ['<math><mtext>m</mtext></math>ok', 'ok'],
    ['<iframe srcdoc="<script>x</script>"></iframe>ok', 'ok'],
    ['<script>alert(1)</script>ok', 'ok'],
    [
      '<details open><summary>s</summary>b</details>',
      '<details open=""><summary>s</summary>b</details>',
    ],
    ['<ol start="3"><li>a</li></ol><ol start="x"></ol>', '<ol start="3"><li>a</li></ol><ol></ol>'],
    [
      '<table><tbody><tr><td align="CENTER" colspan="2" style="x">c</td></tr></tbody></table>',
      '<table><tbody><tr><td colspan="2" align="center">c</td></tr></tbody></table>',
    ],
    ['<custom-tag><i>x</i></custom-tag><!-- c -->', '<i>x</i>'],
  ])('%s', (input, expected) => {
    const convert = vi.fn((path: string) => `asset://${path}`);
    (globalThis as unknown as { __VORLANE__?: unknown }).__VORLANE__ = { convertFileSrc: convert };
    expect(html(input)).toBe(expected);
  });

  it('gives local images no source without a document path', () => {
    expect(html('<img src="x.png">', null)).toBe('<img loading="lazy" draggable="false">');
  });
});

describe('widget serialisations', () => {
  const code = (info: string, text: string, indented = false) =>
    new CodeBlockWidget(
      0,
      1,
      text,
      info.trim().split(/\s+/)[0] ?? '',
      indented,
      readFence('```' + info) ?? defaultFence,
    );

  it.each([
    [
      'keeps backticks and the info string as written',
      '```{r, echo=FALSE}',
      'x',
      undefined,
      '```{r, echo=FALSE}\nx\n```',
    ],
    ['keeps tildes', '~~~js', 'a', undefined, '~~~js\na\n~~~'],
    [
      'keeps four backticks around an inner fence',
      '````md',
      '```\ninner\n```',
      undefined,
      '````md\n```\ninner\n```\n````',
    ],
    ['lengthens a fence the code could close', '```', '````', undefined, '`````\n````\n`````'],
    [
      'replaces only the first word with a chosen language',
      '```JS title="a"',
      'a',
      'python',
      '```python title="a"\na\n```',
    ],
    ['gives an empty block one empty line', '```', '', 'js', '```js\n\n```'],
  ])('%s', (_name, opening, text, language, expected) => {
    const fence = readFence(opening)!;
    const widget = new CodeBlockWidget(
      0,
      1,
      text,
      fence.info.trim().split(/\s+/)[0] ?? '',
      false,
      fence,
    );
    expect(widget.toMarkdown(text, language)).toBe(expected);
  });

  // The block's fence when its code was entered; the code as typed into it;
  // the block written with the typed last line read as its closing fence
  // (null: that line stays code).
  it.each([
    ['a bare fence after code', '```js', 'let a = 1;\n```', '```js\nlet a = 1;\n```'],
    ['blanks after the fence', '```', 'a\n```  ', '```\na\n```'],
    ['a longer run', '```', 'a\n`````', '```\na\n```'],
    ['the only line', '```js', '```', '```js\n\n```'],
    ['an empty line above kept', '```', 'a\n\n```', '```\na\n\n```'],
    ['up to three spaces before', '```', 'a\n   ```', '```\na\n```'],
    ['tildes in a tilde block', '~~~', 'a\n~~~', '~~~\na\n~~~'],
    ["a run shorter than the block's fence", '````js', 'a\n```', null],
    ['a run as long as the code above needs', '````', '```\ninner\n````', '````\n```\ninner\n````'],
    ['an info word after the run', '```', 'a\n```js', null],
    ['tildes in a backtick block', '```', 'a\n~~~', null],
    ['two backticks', '```', 'a\n``', null],
    ['four spaces before (code)', '```', 'a\n    ```', null],
    ['a fence in the middle', '```', 'a\n```\nb', null],
    ['a run the code above holds', '```', '```\ninner\n```', null],
  ])('a typed closing fence: %s', (_name, opening, text, expected) => {
    const closed = closedByTypedFence(text, readFence(opening)!);
    expect(closed && fencedBlock(closed.code, closed.fence)).toBe(expected);
  });

  it('normalises tsx, jsx and case for highlighting', () => {
    expect(code('TSX', 'a').language).toBe('typescript');
    expect(code('jsx', 'a').language).toBe('javascript');
    expect(code('Python', 'a').language).toBe('python');
  });

  it('writes indented code indented until a language is chosen', () => {
    const widget = code('', 'a\nb\n', true);
    expect(widget.toMarkdown('a\nb\n')).toBe('    a\n    b');
    expect(widget.toMarkdown('a', 'js')).toBe('```js\na\n```');
  });

  it.each([
    [mathBlockMarkdown, '  x^2 \n', '$$\nx^2\n$$'],
    [mermaidMarkdown, 'graph TD\n\n', '```mermaid\ngraph TD\n```'],
    [frontMatterMarkdown, 'a: 1\n', '---\na: 1\n---'],
  ])('%o', (serialise, text, expected) => {
    expect(serialise(text)).toBe(expected);
  });
});

describe('source text walk', () => {
  it.each([
    ['a<br>b', 'a\nb'],
    ['a<br data-code-end="">', 'a'],
    ['a<div>b</div><div>c</div>', 'a\nb\nc'],
    ['<div>a</div><p>b</p>', 'a\nb'],
    ['a\n<div>b</div>', 'a\nb'],
    // The break the browser leaves in an emptied source, or puts after a
    // line break typed at its end, draws no line.
    ['<br>', ''],
    ['<div><br></div>', ''],
    ['a<br><br>', 'a\n'],
    ['<div>a</div><div><br></div>', 'a\n'],
    ['a\n<br>', 'a\n'],
    ['a<br>\u200b', 'a\n\u200b'],
  ])('%s', (markup, expected) => {
    const element = document.createElement('div');
    element.innerHTML = markup;
    expect(sourceText(element)).toBe(expected);
  });
});

describe('code drawn a line per element', () => {
  const line = (html: string) => `<span class="md-code-line">${html}</span>`;
  it.each([
    ['one line', 'a', line('a')],
    ['lines', 'a\nb', line('a\n') + line('b')],
    ['an empty line between', 'a\n\nb', line('a\n') + line('\n') + line('b')],
    ['a line feed at the end (no empty last element)', 'a\n', line('a\n')],
    [
      'a highlight across lines, closed and opened again',
      '<span class="c">/* a\nb */</span> x',
      line('<span class="c">/* a\n</span>') + line('<span class="c">b */</span> x'),
    ],
    [
      'nested highlights across lines',
      '<span class="s">`<span class="v">${a\nb}</span>`</span>',
      line('<span class="s">`<span class="v">${a\n</span></span>') +
        line('<span class="s"><span class="v">b}</span>`</span>'),
    ],
  ])('%s', (_name, html, expected) => {
    expect(codeLinesHtml(html)).toBe(expected);
  });

  it.each([
    ['plain text', 'a\n\n  b\n', ''],
    ['highlighted code', '/* one\ntwo */\nconst s = `x\n${y}`;\n', 'javascript'],
    ['nothing', '', 'javascript'],
  ])('reads back as the code it drew: %s', (_name, code, language) => {
    const element = document.createElement('code');
    highlightCode(element, code, language);
    expect(sourceText(element)).toBe(code);
  });
});

describe('source write-back', () => {
  let view: EditorView | null = null;
  afterEach(() => {
    view?.destroy();
    view = null;
  });

  it('is written back by flushPendingEditorChanges right after input', async () => {
    const { previewDecorationsExtension } = await import('./previewField');
    const { editorMarkdown } = await import('../core');
    view = new EditorView({
      state: EditorState.create({
        doc: 'before\n\n```js\nlet a;\n```\n\nafter',
        extensions: [
          editorMarkdown(),
          previewDecorationsExtension({ filePath: null, readOnly: false }),
        ],
      }),
      parent: document.body,
    });
    // A loaded machine may not have parsed the fence while creating the state.
    ensureSyntaxTree(view.state, view.state.doc.length, 5000);
    view.dispatch({});
    const code = view.contentDOM.querySelector<HTMLElement>(
      '.md-codeblock-widget code[data-block-source]',
    );
    expect(code).not.toBeNull();
    vi.spyOn(view, 'posAtDOM').mockReturnValue(8);
    code!.textContent = 'let b;';
    code!.dispatchEvent(new Event('input', { bubbles: true }));
    flushPendingEditorChanges();
    expect(view.state.doc.toString()).toBe('before\n\n```js\nlet b;\n```\n\nafter');
  });
});

/**
 * The blocks whose source is written back once typing pauses: the document,
 * the document after "b" is typed at the end of the source's first line,
 * the source's text then, and a key that leaves the source.
 */
const pausedBlocks = [
  {
    kind: 'code block',
    doc: 'before\n\n```js\nlet a;\n```\n\nafter',
    typed: 'before\n\n```js\nlet ab;\n```\n\nafter',
    text: 'let ab;',
    leaveKey: { key: 'Enter', ctrlKey: true },
  },
  {
    kind: 'formula',
    doc: 'before\n\n$$\nx^2\n$$\n\nafter',
    typed: 'before\n\n$$\nx^2b\n$$\n\nafter',
    text: 'x^2b',
    leaveKey: { key: 'Escape' },
  },
] as const;

describe.each(pausedBlocks)('$kind write-back while typing', (block) => {
  let core: EditorCore | null = null;
  let changes: string[] = [];
  afterEach(() => {
    core?.destroy();
    core = null;
    vi.useRealTimers();
  });

  /** A preview editor over the block's document as the application makes it, and its source. */
  function open(): { editor: EditorCore; source: HTMLElement } {
    changes = [];
    const host = document.createElement('div');
    document.body.append(host);
    const editor = createEditorCore(host, block.doc, {
      mode: 'preview',
      filePath: null,
      typewriter: false,
      lineNumbers: false,
      wordWrap: true,
      tabSize: 2,
      spellCheck: false,
      readOnly: false,
      callbacks: {
        onChange: (text) => changes.push(text),
        onModeChange: () => undefined,
        onCursorLine: () => undefined,
        onViewportRange: () => undefined,
      },
    });
    core = editor;
    ensureSyntaxTree(editor.view.state, editor.view.state.doc.length, 5000);
    editor.view.dispatch({});
    vi.spyOn(editor.view, 'posAtDOM').mockReturnValue(8);
    const source = editor.view.contentDOM.querySelector<HTMLElement>('[data-block-source]');
    expect(source).not.toBeNull();
    return { editor, source: source! };
  }

  /** Types "b" at the end of the source's first line as the browser does: the text changes, then "input". */
  function typeKey(source: HTMLElement): void {
    // jsdom gives the focus to no editable element without a tab index.
    source.tabIndex = 0;
    source.focus();
    expect(document.activeElement).toBe(source);
    source.textContent = block.text;
    source.dispatchEvent(new Event('input', { bubbles: true }));
  }

  const key = (name: string, init: KeyboardEventInit = {}) =>
    new KeyboardEvent('keydown', { key: name, bubbles: true, cancelable: true, ...init });

  it('writes the block back once typing pauses, not on the next frame', () => {
    vi.useFakeTimers();
    const { editor, source } = open();
    typeKey(source);
    vi.advanceTimersByTime(50);
    expect(editor.view.state.doc.toString()).toBe(block.doc);
    vi.advanceTimersByTime(500);
    expect(editor.view.state.doc.toString()).toBe(block.typed);
  });

  // What reads the document right after a key, before the pause: each
  // must find the key in the document (or in what the editor reported).
  it.each([
    ['a save', () => flushPendingEditorChanges(), 'reported'],
    ['a mode switch', (editor: EditorCore) => editor.toggleMode(), 'document'],
    ['closing the editor', (editor: EditorCore) => editor.destroy(), 'reported'],
    [
      'leaving the source',
      (_editor: EditorCore, source: HTMLElement) => source.dispatchEvent(new FocusEvent('blur')),
      'document',
    ],
    [
      'leaving it with a key',
      (_editor: EditorCore, source: HTMLElement) =>
        source.dispatchEvent(key(block.leaveKey.key, block.leaveKey)),
      'document',
    ],
  ] as const)('has the typed text for %s right after a key', (_name, read, where) => {
    vi.useFakeTimers();
    const { editor, source } = open();
    typeKey(source);
    read(editor, source);
    if (where === 'reported') expect(changes.at(-1)).toBe(block.typed);
    else expect(editor.view.state.doc.toString()).toBe(block.typed);
  });
});

describe('code block write-back while typing', () => {
  const doc = 'before\n\n```js\nlet a;\n```\n\nafter';
  const typed = 'before\n\n```js\nlet ab;\n```\n\nafter';
  let core: EditorCore | null = null;
  let changes: string[] = [];
  afterEach(() => {
    core?.destroy();
    core = null;
    vi.useRealTimers();
  });

  /** A preview editor over `doc` as the application makes it, and its code element. */
  function open(): { editor: EditorCore; code: HTMLElement } {
    changes = [];
    const host = document.createElement('div');
    document.body.append(host);
    const editor = createEditorCore(host, doc, {
      mode: 'preview',
      filePath: null,
      typewriter: false,
      lineNumbers: false,
      wordWrap: true,
      tabSize: 2,
      spellCheck: false,
      readOnly: false,
      callbacks: {
        onChange: (text) => changes.push(text),
        onModeChange: () => undefined,
        onCursorLine: () => undefined,
        onViewportRange: () => undefined,
      },
    });
    core = editor;
    ensureSyntaxTree(editor.view.state, editor.view.state.doc.length, 5000);
    editor.view.dispatch({});
    vi.spyOn(editor.view, 'posAtDOM').mockReturnValue(8);
    const code = editor.view.contentDOM.querySelector<HTMLElement>('code[data-block-source]');
    expect(code).not.toBeNull();
    return { editor, code: code! };
  }

  /** Types "b" before the code's ";" as the browser does: the text changes, then "input". */
  function typeKey(code: HTMLElement): void {
    // jsdom gives the focus to no editable element without a tab index.
    code.tabIndex = 0;
    code.focus();
    expect(document.activeElement).toBe(code);
    code.textContent = 'let ab;';
    code.dispatchEvent(new Event('input', { bubbles: true }));
  }

  const key = (name: string, init: KeyboardEventInit = {}) =>
    new KeyboardEvent('keydown', { key: name, bubbles: true, cancelable: true, ...init });

  // A text set from outside (the owner's replacement) right after a key.
  // One that changes the block wins, the key kept as the step before it
  // and the code showing the new text; one that changes only other text
  // leaves the key to its pause. Either way the pause writes nothing old
  // over the new text. Name; the text set; the code shown then; the
  // document after the pause; after one undo.
  it.each([
    [
      'the block',
      doc.replace('let a;', 'let z;'),
      'let z;',
      doc.replace('let a;', 'let z;'),
      typed,
    ],
    [
      'text elsewhere',
      doc.replace('after', 'later'),
      'let ab;',
      typed.replace('after', 'later'),
      doc.replace('after', 'later'),
    ],
  ])(
    'takes a text set from outside right after a key, changing %s',
    (_name, next, shown, paused, undone) => {
      vi.useFakeTimers();
      const { editor, code } = open();
      typeKey(code);
      editor.replaceDocument(next);
      expect(sourceText(code)).toBe(shown);
      vi.advanceTimersByTime(500);
      expect(editor.view.state.doc.toString()).toBe(paused);
      expect(changes.at(-1)).toBe(paused);
      undo(editor.view);
      expect(editor.view.state.doc.toString()).toBe(undone);
    },
  );

  // On a loaded machine the parse after a change of the block stops at its
  // time limit, short of the block: the widget goes, with the element that
  // had the focus, until the parse gets there. Here the clock jumps at each
  // reading during the change, and the parse's later slices wait (timers
  // held): the block is not back by the next frame on its own. Keys typed
  // then must go to the code again, not to where the element was. The key
  // of an undo is written back first, as a shortcut's flush does.
  it.each([
    [
      'Ctrl+Z',
      (code: HTMLElement) => {
        flushPendingEditorChanges();
        return () => code.dispatchEvent(key('z', { ctrlKey: true }));
      },
      doc,
      'let a;',
    ],
    ['the typing pause', () => () => vi.advanceTimersByTime(500), typed, 'let ab;'],
  ] as const)(
    'gives the code the focus again after %s when the parse stopped short of the block',
    async (_name, prepare, after, shown) => {
      const { editor, code } = open();
      vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
      typeKey(code);
      const change = prepare(code);
      const focus = vi.spyOn(HTMLElement.prototype, 'focus');
      let now = Date.now();
      const clock = vi.spyOn(Date, 'now').mockImplementation(() => (now += 50));
      change();
      clock.mockRestore();
      expect(editor.view.state.doc.toString()).toBe(after);
      expect(code.isConnected).toBe(false);
      // Meanwhile keys go to the editor's text, not to where the element was.
      expect(document.activeElement).toBe(editor.view.contentDOM);
      // The code takes the focus once the block is back (within the frames
      // the editor waits for it).
      const inCode = () => {
        const focused = focus.mock.contexts.at(-1) as HTMLElement | undefined;
        return focused?.isConnected && focused.matches('code[data-block-source]') ? focused : null;
      };
      for (let frame = 0; frame < 60 && !inCode(); frame++)
        await new Promise((r) => requestAnimationFrame(r));
      expect(inCode()).not.toBeNull();
      expect(sourceText(inCode()!)).toBe(shown);
      focus.mockRestore();
    },
  );

  it('takes back the typed key with Ctrl+Z right after it, and redoes it', () => {
    vi.useFakeTimers();
    const { editor, code } = open();
    typeKey(code);
    code.dispatchEvent(key('z', { ctrlKey: true }));
    expect(editor.view.state.doc.toString()).toBe(doc);
    // The code shows what it holds now, or the next key would write the
    // undone one back with it.
    expect(sourceText(code)).toBe('let a;');
    code.dispatchEvent(key('z', { ctrlKey: true, shiftKey: true }));
    expect(editor.view.state.doc.toString()).toBe(typed);
    expect(sourceText(code)).toBe('let ab;');
  });
});

describe('undo in a widget source', () => {
  let view: EditorView | null = null;
  afterEach(() => {
    view?.destroy();
    view = null;
    vi.useRealTimers();
  });

  /** A preview editor with history over `doc`, whose only widget starts at offset 8. */
  async function open(doc: string): Promise<EditorView> {
    const { previewDecorationsExtension } = await import('./previewField');
    const { editorMarkdown } = await import('../core');
    const created = new EditorView({
      state: EditorState.create({
        doc,
        extensions: [
          history(),
          editorMarkdown(),
          previewDecorationsExtension({ filePath: null, readOnly: false }),
        ],
      }),
      parent: document.body,
    });
    ensureSyntaxTree(created.state, created.state.doc.length, 5000);
    created.dispatch({});
    vi.spyOn(created, 'posAtDOM').mockReturnValue(8);
    return created;
  }

  const source = (editor: EditorView) => {
    const element = editor.contentDOM.querySelector<HTMLElement>('[data-block-source]');
    expect(element).not.toBeNull();
    return element!;
  };

  /** Types `text` a character per frame, each frame writing the source back, `stepMs` apart. */
  function typeInSource(editor: EditorView, text: string, stepMs: number, firstStepMs = stepMs) {
    for (const [index, character] of [...text].entries()) {
      vi.setSystemTime(Date.now() + (index === 0 ? firstStepMs : stepMs));
      const element = source(editor);
      element.textContent = (element.textContent ?? '') + character;
      element.dispatchEvent(new Event('input', { bubbles: true }));
      flushPendingEditorChanges();
    }
  }

  function pressUndo(editor: EditorView): void {
    source(editor).dispatchEvent(
      new KeyboardEvent('keydown', { key: 'z', ctrlKey: true, bubbles: true, cancelable: true }),
    );
  }

  const blocks = [
    ['code', 'before\n\n```js\nx\n```\n\nafter', (code: string) => `\`\`\`js\n${code}\n\`\`\``],
    ['formula', 'before\n\n$$\nx\n$$\n\nafter', (tex: string) => `$$\n${tex}\n$$`],
    [
      'diagram',
      'before\n\n```mermaid\nx\n```\n\nafter',
      (d: string) => `\`\`\`mermaid\n${d}\n\`\`\``,
    ],
  ] as const;

  it.each(blocks)(
    'takes back a word typed in a %s source with one undo',
    async (_kind, doc, block) => {
      vi.useFakeTimers({ toFake: ['Date'] });
      view = await open(doc);
      typeInSource(view, ' word', 80);
      expect(view.state.doc.toString()).toBe(doc.replace(block('x'), () => block('x word')));
      pressUndo(view);
      expect(view.state.doc.toString()).toBe(doc);
    },
  );

  // Two editors on one page (the main editor and a viewer, tests that mount
  // several): the undo asked of one editor never runs in a code block that
  // has the focus in the other.
  it('undoes in the editor asked, not in the code block focused in another editor', async () => {
    const { runEditorAction } = await import('../testSupport');
    const doc = blocks[0][1];
    view = await open(doc);
    const other = await open(doc);
    try {
      typeInSource(view, 'y', 80);
      const typed = view.state.doc.toString();
      const focused = source(view);
      focused.tabIndex = 0;
      focused.focus();
      expect(document.activeElement).toBe(focused);
      other.dispatch({ changes: { from: 0, insert: 'z' } });
      expect(runEditorAction(other, 'undo')).toBe(true);
      expect(other.state.doc.toString()).toBe(doc);
      expect(view.state.doc.toString()).toBe(typed);
    } finally {
      other.destroy();
    }
  });

  it.each(blocks)(
    'undoes typing after a pause as a step of its own in a %s source',
    async (_kind, doc, block) => {
      vi.useFakeTimers({ toFake: ['Date'] });
      view = await open(doc);
      typeInSource(view, 'ab', 80);
      typeInSource(view, 'cd', 80, 2000);
      pressUndo(view);
      expect(view.state.doc.toString()).toBe(doc.replace(block('x'), () => block('xab')));
      pressUndo(view);
      expect(view.state.doc.toString()).toBe(doc);
    },
  );
});
