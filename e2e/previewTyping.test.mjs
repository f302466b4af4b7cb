// Typing Markdown in preview mode on the real program, one construct at a
// time as a person types it (keys to whatever has the focus): each is drawn
// in place; the caret moved into inline syntax shows it again; an HTML block
// is edited through its source; a closing fence typed by hand closes the
// block the editor opened; keys pressed after a press on a widget reach the
// document; and in a read-only document no source opens.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { makeHome, waitInPage } from './harness.mjs';
import {
  activeContent,
  clickWhenShown,
  dialogButton,
  docsFolder,
  editorText,
  englishSettings,
  eventually,
  Keys,
  menu,
  openAndWaitFor,
  pressKeys,
  startEditor,
  typeAtEnd,
  waitForEditorText,
} from './editorHelpers.mjs';

const content = activeContent;
const Enter = '\uE007';
const Escape = '\uE00C';
const ArrowDown = '\uE015';
const { ArrowLeft, Control, End } = Keys;

/** A one-pixel PNG: a Markdown image with a data URL is drawn. */
const pixel =
  'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==';

/** Types `text` key by key on whatever has the focus ("\n" presses Enter). */
async function typeKeys(driver, text) {
  const actions = [];
  for (const character of text) {
    const value = character === '\n' ? Enter : character;
    actions.push({ type: 'keyDown', value }, { type: 'keyUp', value });
  }
  await driver.performActions([{ type: 'key', id: 'keyboard', actions }]);
  await driver.releaseActions();
}

/** A page predicate over the active editor's content element (`c`). */
const inContent = (body) =>
  `() => { const c = document.querySelector('${content}'); return !!c && (${body}); }`;

/** The text of the shown lines, each as the page draws it. */
const lineTexts = `[...c.querySelectorAll('.cm-line')].map((l) => l.textContent)`;

describe('typing each construct in preview mode', () => {
  let app;
  before(async () => {
    app = await startEditor({ home: makeHome(), settings: englishSettings() });
  });
  after(async () => app?.close());

  // name; what is typed (the first part at the end of a new document, the
  // rest on whatever then has the focus, such as a new block's source); the
  // document after it; a predicate on the drawn content.
  const cases = [
    [
      'a heading',
      ['# Title\nnext'],
      '# Title\nnext',
      `c.querySelector('.md-heading-1')?.textContent === 'Title'`,
    ],
    [
      'emphasis',
      ['an *em* word'],
      'an *em* word',
      `${lineTexts}[0] === 'an em word' &&
       [...c.querySelectorAll('.cm-line span')].some((s) => s.textContent === 'em' && getComputedStyle(s).fontStyle === 'italic')`,
    ],
    [
      'strong emphasis',
      ['a **b** c'],
      'a **b** c',
      `${lineTexts}[0] === 'a b c' &&
       [...c.querySelectorAll('.cm-line span')].some((s) => s.textContent === 'b' && Number(getComputedStyle(s).fontWeight) >= 600)`,
    ],
    [
      'a link',
      ['see [site](https://example.com) now'],
      'see [site](https://example.com) now',
      `${lineTexts}[0] === 'see site now' && c.querySelector('.cm-md-link')?.textContent === 'site'`,
    ],
    [
      'a list continued with Enter',
      ['- one\ntwo'],
      '- one\n- two',
      `c.querySelectorAll('.md-bullet-list').length === 2 && ${lineTexts}.join('|') === 'one|two'`,
    ],
    [
      'a task',
      ['- [ ] todo'],
      '- [ ] todo',
      `c.querySelector('.md-task-item')?.textContent === 'todo'`,
    ],
    [
      'a quote',
      ['> quoted'],
      '> quoted',
      `c.querySelector('.md-blockquote')?.textContent === 'quoted'`,
    ],
    [
      'a code block from its fence and Enter',
      ['```js\n', 'let a = 1;'],
      '```js\nlet a = 1;\n```',
      `!!c.querySelector('.md-codeblock-widget .hljs.language-js .hljs-keyword')`,
    ],
    [
      'a formula from "$$" and Enter',
      ['$$\n', 'x^2'],
      '$$\nx^2\n$$',
      `!!c.querySelector('.md-math-block .katex-display')`,
    ],
    [
      'an inline formula',
      ['a $x^2$ b'],
      'a $x^2$ b',
      `!!c.querySelector('.md-math-inline .katex') && !${lineTexts}[0].includes('$')`,
    ],
    [
      'a diagram',
      ['```mermaid\n', 'graph TD\n  A --> B'],
      '```mermaid\ngraph TD\n  A --> B\n```',
      `!!c.querySelector('.md-mermaid-inner[data-visual-ready="true"] svg')`,
    ],
    [
      'an image',
      [`![dot](${pixel})`],
      `![dot](${pixel})`,
      `[...c.querySelectorAll('.md-image-widget img')].some((i) => i.complete && i.naturalWidth === 1)`,
    ],
    [
      'an image inside text',
      [`a ![dot](${pixel}) b`],
      `a ![dot](${pixel}) b`,
      `[...c.querySelectorAll('.md-image-inline img')].some((i) => i.complete && i.naturalWidth === 1)`,
    ],
    [
      'a link definition with a title in parentheses',
      ['[ref]: https://example.org (the title)'],
      '[ref]: https://example.org (the title)',
      `!!c.querySelector('.md-metadata-reference')`,
    ],
    [
      'front matter',
      ['---\ntitle: x\n---\n\ntext'],
      '---\ntitle: x\n---\n\ntext',
      `!!c.querySelector('.md-frontmatter-widget')`,
    ],
    [
      'a details block',
      ['<details>\n<summary>More</summary>\n\nbody\n\n</details>'],
      '<details>\n<summary>More</summary>\n\nbody\n\n</details>',
      `c.querySelector('.md-html-widget details summary')?.textContent === 'More'`,
    ],
    ['a rule', ['text\n\n---'], 'text\n\n---', `!!c.querySelector('.md-hr-widget')`],
    [
      'a footnote and its definition',
      ['Note[^1].\n\n[^1]: the note'],
      'Note[^1].\n\n[^1]: the note',
      `c.querySelector('.cm-md-footnote')?.textContent === '1' && !!c.querySelector('.md-metadata-footnote')`,
    ],
    [
      'a footnote reference',
      ['Note[^1]. More'],
      'Note[^1]. More',
      `c.querySelector('.cm-md-footnote')?.textContent === '1'`,
    ],
    [
      'a link definition',
      ['[ref]: https://example.org'],
      '[ref]: https://example.org',
      `!!c.querySelector('.md-metadata-reference')`,
    ],
  ];

  for (const [name, [first, ...rest], expected, drawn] of cases) {
    test(`draws ${name}`, async () => {
      const { driver } = app;
      await menu(driver, 'File', 'New');
      await typeAtEnd(driver, first.replace(/\n/g, Enter));
      for (const part of rest) {
        // A new block's source takes the focus on the next frames.
        await waitInPage(
          driver,
          `() => document.activeElement && document.activeElement.matches('[data-block-source]')`,
        );
        await typeKeys(driver, part);
      }
      await waitForEditorText(driver, expected);
      await waitInPage(driver, inContent(drawn), 30_000);
    });
  }

  // What is typed; how many characters the caret then goes back; the line as
  // drawn before and after.
  const reveals = [
    ['a *b* c', 3, 'a b c', 'a *b* c'],
    ['a **b** c', 3, 'a b c', 'a **b** c'],
    ['x [l](u) y', 3, 'x l y', 'x [l](u) y'],
    ['a `code` b', 3, 'a code b', 'a `code` b'],
    ['a ~~s~~ b', 3, 'a s b', 'a ~~s~~ b'],
    ['a ==m== b', 3, 'a m b', 'a ==m== b'],
  ];
  for (const [typed, back, drawn, revealed] of reveals) {
    test(`moving the caret into ${JSON.stringify(typed)} reveals its syntax`, async () => {
      const { driver } = app;
      await menu(driver, 'File', 'New');
      await typeAtEnd(driver, typed);
      await waitInPage(driver, inContent(`${lineTexts}[0] === ${JSON.stringify(drawn)}`));
      for (let i = 0; i < back; i++) await pressKeys(driver, ArrowLeft);
      await waitInPage(driver, inContent(`${lineTexts}[0] === ${JSON.stringify(revealed)}`));
    });
  }

  test('an inline formula shows its source while the caret is in it', async () => {
    const { driver } = app;
    await menu(driver, 'File', 'New');
    await typeAtEnd(driver, 'a $x$ b');
    await waitInPage(driver, inContent(`!!c.querySelector('.md-math-inline .katex')`));
    for (let i = 0; i < 3; i++) await pressKeys(driver, ArrowLeft);
    await waitInPage(
      driver,
      inContent(`${lineTexts}[0] === 'a $x$ b' && !c.querySelector('.md-math-inline')`),
    );
  });

  test('an HTML block is edited through its source', async () => {
    const { driver, home } = app;
    const docs = docsFolder(home);
    const path = join(docs, 'html.md');
    writeFileSync(path, 'intro\n\n<div><b>old</b></div>\n\nend\n');
    await openAndWaitFor(
      app,
      path,
      inContent(`!!c.querySelector('.md-html-widget .md-html-preview b')`),
    );
    const widget = await driver.executeScript(
      `return document.querySelector('${content} .md-html-widget .md-html-preview');`,
      [],
    );
    await driver.elementClick(Object.values(widget)[0]);
    await waitInPage(
      driver,
      `() => document.activeElement.matches('.md-html-widget [data-block-source]') &&
             document.querySelector('${content} .md-html-widget.md-block--editing')`,
    );
    await pressKeys(driver, End);
    await typeKeys(driver, '<i>new</i>');
    await pressKeys(driver, Escape);
    await waitForEditorText(driver, 'intro\n\n<div><b>old</b></div><i>new</i>\n\nend\n');
    await waitInPage(
      driver,
      inContent(
        `c.querySelector('.md-html-widget .md-html-preview i')?.textContent === 'new' &&
         c.querySelector('.md-html-widget .md-html-preview b')?.textContent === 'old' &&
         !c.querySelector('.md-block--editing')`,
      ),
    );
  });
});

describe('a closing fence typed by hand in preview mode', () => {
  let app;
  before(async () => {
    app = await startEditor({ home: makeHome(), settings: englishSettings() });
  });
  after(async () => app?.close());

  // name; the document typed first (the caret then goes to the end of its
  // first line); what is typed next, the parts after the first once a code
  // source has the focus (one part: typed at once, faster than the focus
  // moves); the document after it. The typed fence closes the block the
  // editor opened, and what follows it lands below the block.
  const cases = [
    [
      'with a language',
      'intro\n\nrest',
      ['\n```js\n', 'let a = 1;\n```\nafter'],
      'intro\n```js\nlet a = 1;\n```\nafter\n\nrest',
    ],
    [
      'typed at once',
      'intro\n\nrest',
      ['\n```js\nlet a = 1;\n```\nafter'],
      'intro\n```js\nlet a = 1;\n```\nafter\n\nrest',
    ],
    [
      'without a language',
      'intro\n\nrest',
      ['\n```\n', 'let a = 1;\n```\nafter'],
      'intro\n```\nlet a = 1;\n```\nafter\n\nrest',
    ],
    [
      'with Enter again right after it',
      'intro\n\nrest',
      ['\n```js\n', 'let a = 1;\n```\n\nafter'],
      'intro\n```js\nlet a = 1;\n```\n\nafter\n\nrest',
    ],
    [
      'in a list item',
      '- item',
      ['\n```js\nlet a = 1;\n```\nafter'],
      '- item\n- ```js\n  let a = 1;\n  ```\n  after',
    ],
  ];
  for (const [name, start, [first, ...rest], expected] of cases) {
    test(`closes the block ${name}`, async () => {
      const { driver } = app;
      await menu(driver, 'File', 'New');
      await typeAtEnd(driver, start.replace(/\n/g, Enter));
      await pressKeys(driver, Control, Keys.Home);
      await pressKeys(driver, End);
      await typeKeys(driver, first);
      for (const part of rest) {
        await waitInPage(
          driver,
          `() => document.activeElement && document.activeElement.matches('[data-block-source]')`,
        );
        await typeKeys(driver, part);
      }
      await waitForEditorText(driver, expected);
    });
  }

  // A loaded machine draws no frame between keys typed at once: here the
  // page's frames are held while the keys arrive, then let go. The keys
  // typed before the new block was entered must land in its code, in
  // order, and those after the closing fence below the block.
  test('closes the block typed at once while no frame is drawn', async () => {
    const { driver } = app;
    await menu(driver, 'File', 'New');
    await typeAtEnd(driver, `intro${Enter}${Enter}rest`);
    await pressKeys(driver, Control, Keys.Home);
    await pressKeys(driver, End);
    await driver.executeScript(
      `
      const held = [];
      window.__heldFrames = { held, request: window.requestAnimationFrame };
      window.requestAnimationFrame = (callback) => held.push(callback);
    `,
      [],
    );
    try {
      await typeKeys(driver, '\n```js\nlet a = 1;\n```\nafter');
    } finally {
      await driver.executeScript(
        `
        const { held, request } = window.__heldFrames;
        window.requestAnimationFrame = request;
        delete window.__heldFrames;
        for (const callback of held) request(callback);
      `,
        [],
      );
    }
    await waitForEditorText(driver, 'intro\n```js\nlet a = 1;\n```\nafter\n\nrest');
  });

  test("a shorter fence line that already ends a block's code stays code", async () => {
    const { driver } = app;
    const docs = docsFolder(app.home);
    const path = join(docs, 'inner-fence.md');
    writeFileSync(path, 'intro\n\n````\na\n```\n````\n\nrest');
    await openAndWaitFor(app, path, inContent(`!!c.querySelector('.md-codeblock-widget')`));
    // Into the code from the line above, then to the end of its last line.
    await pressKeys(driver, Control, Keys.Home);
    await pressKeys(driver, ArrowDown);
    await pressKeys(driver, ArrowDown);
    await waitInPage(
      driver,
      `() => document.activeElement && document.activeElement.matches('[data-block-source]')`,
    );
    await pressKeys(driver, ArrowDown);
    await pressKeys(driver, End);
    await typeKeys(driver, '\nb');
    await waitForEditorText(driver, 'intro\n\n````\na\n```\nb\n````\n\nrest');
  });
});

describe('keys after a press on a widget in preview mode', () => {
  let app;
  let docs;
  before(async () => {
    const home = makeHome();
    docs = docsFolder(home);
    app = await startEditor({ home, settings: englishSettings() });
  });
  after(async () => app?.close());

  // The widget pressed (a selector inside the content) in a document of text
  // around one block, and the block after "Z" typed at the end of its source
  // (null for a block without one: the key goes to the document's end).
  const widgets = [
    ['a formula', '$$\nx\n$$', '.md-math-render', '$$\nxZ\n$$'],
    [
      'a diagram',
      '```mermaid\ngraph TD\n  A --> B\n```',
      '.md-mermaid-inner[data-visual-ready="true"]',
      '```mermaid\ngraph TD\n  A --> BZ\n```',
    ],
    ['a code block', '```js\nlet a;\n```', '.md-codeblock-widget code', '```js\nlet a;Z\n```'],
    ['an HTML block', '<div><b>x</b></div>', '.md-html-preview', '<div><b>x</b></div>Z'],
    ['front matter', null, '.md-frontmatter-widget', '---\ntitle: xZ\n---'],
    ['a rule', '---', '.md-hr-widget', null],
  ];
  for (const [name, block, selector, typedInto] of widgets) {
    const where = typedInto ? 'the end of its source' : "the document's end";
    test(`Ctrl+End after a press on ${name} types at ${where}`, async () => {
      const { driver } = app;
      const text = block === null ? '---\ntitle: x\n---\n\nend' : `intro\n\n${block}\n\nend`;
      const path = join(docs, `${name.replace(/\W+/g, '-')}.md`);
      writeFileSync(path, text);
      await openAndWaitFor(app, path, inContent(`!!c.querySelector('${selector}')`));
      await clickWhenShown(driver, `return document.querySelector('${content} ${selector}');`);
      await waitInPage(
        driver,
        `() => document.activeElement !== document.querySelector('${content}')`,
      );
      await pressKeys(driver, Control, End);
      await typeKeys(driver, 'Z');
      const expected = typedInto
        ? text.replace(block ?? '---\ntitle: x\n---', () => typedInto)
        : `${text}Z`;
      await waitForEditorText(driver, expected);
    });
  }

  test('a character typed on a selected rule goes on after it', async () => {
    const { driver } = app;
    const path = join(docs, 'rule-last.md');
    writeFileSync(path, 'intro\n\n---');
    await openAndWaitFor(app, path, inContent(`!!c.querySelector('.md-hr-widget')`));
    await clickWhenShown(driver, `return document.querySelector('${content} .md-hr-widget');`);
    await waitInPage(driver, `() => document.activeElement.matches('.md-hr-widget')`);
    await typeKeys(driver, 'ok');
    await waitForEditorText(driver, 'intro\n\n---\nok');
  });

  test('typing after Ctrl+End in a document ending with a formula starts a line after it', async () => {
    const { driver } = app;
    const path = join(docs, 'formula-end.md');
    writeFileSync(path, 'intro\n\n$$\nx\n$$');
    await openAndWaitFor(app, path, inContent(`!!c.querySelector('.md-math-render .katex')`));
    await typeAtEnd(driver, 'Z');
    await typeKeys(driver, 'z');
    await waitForEditorText(driver, 'intro\n\n$$\nx\n$$\nZz');
  });

  test('in a source of the last block, Ctrl+End stays in the source', async () => {
    const { driver } = app;
    const path = join(docs, 'formula-last.md');
    writeFileSync(path, 'intro\n\n$$\nx\n$$');
    await openAndWaitFor(app, path, inContent(`!!c.querySelector('.md-math-render .katex')`));
    await clickWhenShown(driver, `return document.querySelector('${content} .md-math-render');`);
    await waitInPage(driver, `() => document.activeElement.matches('[data-block-source]')`);
    await pressKeys(driver, Control, End);
    await typeKeys(driver, '+y');
    await waitForEditorText(driver, 'intro\n\n$$\nx+y\n$$');
  });
});

describe('what follows a key typed in a code block at once', () => {
  let app;
  let docs;
  before(async () => {
    const home = makeHome();
    docs = docsFolder(home);
    app = await startEditor({ home, settings: englishSettings() });
  });
  after(async () => app?.close());

  const text = 'intro\n\n```js\nlet a;\n```\n\nend';
  const typed = text.replace('let a;', 'let a;Z');
  const key = (value) => [
    { type: 'keyDown', value },
    { type: 'keyUp', value },
  ];
  const withControl = (value) => [
    { type: 'keyDown', value: Control },
    ...key(value),
    { type: 'keyUp', value: Control },
  ];

  /** Opens `name` holding `text`, with the caret at the end of the code. */
  async function enterCode(name) {
    const { driver } = app;
    const path = join(docs, name);
    writeFileSync(path, text);
    await openAndWaitFor(app, path, inContent(`!!c.querySelector('.md-codeblock-widget code')`));
    await clickWhenShown(
      driver,
      `return document.querySelector('${content} .md-codeblock-widget code');`,
    );
    await waitInPage(
      driver,
      `() => document.activeElement?.matches('${content} code[data-block-source]')`,
    );
    await pressKeys(driver, Control, End);
    return path;
  }

  // The key and what follows go in one action list, so that what follows
  // comes before the code block's typing pause. Name; the keys after "Z";
  // the check once they ran.
  const cases = [
    [
      'Ctrl+S saves the key',
      withControl('s'),
      async (path) => eventually(() => readFileSync(path, 'utf8') === typed),
    ],
    [
      'Ctrl+/ shows the key in the source',
      withControl('/'),
      async () => {
        await waitInPage(app.driver, inContent(`!c.querySelector('.md-codeblock-widget')`));
        assert.equal(await editorText(app.driver), typed);
      },
    ],
    [
      'Ctrl+Z takes the key back, for good',
      withControl('z'),
      async () => {
        await waitInPage(
          app.driver,
          inContent(`c.querySelector('.md-codeblock-widget code')?.textContent === 'let a;'`),
        );
        assert.equal(await editorText(app.driver), text);
        // Nothing held back writes the key in again once typing pauses.
        await typeKeys(app.driver, 'Y');
        await waitForEditorText(app.driver, text.replace('let a;', 'let a;Y'));
      },
    ],
  ];
  for (const [name, after, check] of cases) {
    test(name, async () => {
      const path = await enterCode(`${name.replace(/\W+/g, '-')}.md`);
      await app.driver.performActions([
        { type: 'key', id: 'keyboard', actions: [...key('Z'), ...after] },
      ]);
      await app.driver.releaseActions();
      await check(path);
    });
  }

  test('each line of code shows on a line of its own, an empty one too', async () => {
    const path = join(docs, 'code-lines.md');
    writeFileSync(path, 'intro\n\n```js\n/* a\n\nb */\nlet c;\n```\n\nend');
    await openAndWaitFor(
      app,
      path,
      inContent(`!!c.querySelector('.md-codeblock-widget .md-code-line')`),
    );
    const tops = await app.driver.executeScript(
      `return [...document.querySelectorAll('${content} .md-code-line')].map((l) => {
         const box = l.getBoundingClientRect();
         return box.height > 0 ? box.top : null;
       });`,
      [],
    );
    assert.equal(tops.length, 4);
    assert.ok(
      tops.every((top, i) => top !== null && (i === 0 || top > tops[i - 1])),
      `${tops}`,
    );
  });

  test('a click on the text after a key puts what is typed next there', async () => {
    const { driver } = app;
    await enterCode('click-after-key.md');
    const line = await driver.executeScript(
      `return [...document.querySelectorAll('${content} .cm-line')].find((l) => l.textContent === 'end');`,
      [],
    );
    const origin = line;
    // A press past the end of the line's text puts the caret at its end.
    const pause = { type: 'pause', duration: 0 };
    await driver.performActions([
      {
        type: 'key',
        id: 'keyboard',
        actions: [...key('Z'), pause, pause, pause, ...key('Q')],
      },
      {
        type: 'pointer',
        id: 'mouse',
        parameters: { pointerType: 'mouse' },
        actions: [
          pause,
          pause,
          { type: 'pointerMove', origin, x: 0, y: 0 },
          { type: 'pointerDown', button: 0 },
          { type: 'pointerUp', button: 0 },
        ],
      },
    ]);
    await driver.releaseActions();
    await waitForEditorText(driver, `${typed}Q`);
  });
});

describe('the file changed on disk while a code block holds typing back', () => {
  let app;
  let docs;
  before(async () => {
    const home = makeHome();
    docs = docsFolder(home);
    app = await startEditor({ home, settings: englishSettings() });
  });
  after(async () => app?.close());

  const text = 'intro\n\n```js\nlet a;\n```\n\nend';
  const theirs = 'intro\n\n```js\nlet b = 2;\n```\n\nend, changed elsewhere\n';
  const stroke = (value) => [
    { type: 'keyDown', value },
    { type: 'keyUp', value },
  ];

  // Name; the keys typed in the code (at its end); the document they make.
  // The code's write-back waits for a typing pause, and an emptied code
  // until the focus leaves it: the file is changed and checked before that.
  const cases = [
    ['a key', stroke('Z'), text.replace('let a;', 'let a;Z')],
    [
      'the code emptied',
      [
        { type: 'keyDown', value: Control },
        ...stroke('a'),
        { type: 'keyUp', value: Control },
        ...stroke('\uE003'),
      ],
      text.replace('let a;', ''),
    ],
  ];
  for (const [name, keys, mine] of cases) {
    test(`${name}: the edit stands and the reload is asked for`, async () => {
      const { driver } = app;
      const path = join(docs, `${name.replace(/\W+/g, '-')}.md`);
      writeFileSync(path, text);
      await openAndWaitFor(app, path, inContent(`!!c.querySelector('.md-codeblock-widget code')`));
      await clickWhenShown(
        driver,
        `return document.querySelector('${content} .md-codeblock-widget code');`,
      );
      await waitInPage(
        driver,
        `() => document.activeElement?.matches('${content} code[data-block-source]')`,
      );
      await pressKeys(driver, Control, End);
      await driver.performActions([{ type: 'key', id: 'keyboard', actions: keys }]);
      await driver.releaseActions();
      writeFileSync(path, theirs);
      // The check a window makes when it gets the focus back, at once
      // rather than after the file watch's own delay.
      await driver.executeScript(`window.dispatchEvent(new Event('focus')); return 0;`, []);
      // A document with edits is never replaced without the person's choice.
      await waitInPage(
        driver,
        `() => document.querySelector('.modal-backdrop .modal')?.textContent.includes('File Changed')`,
      );
      assert.equal(await editorText(driver), mine);
      assert.equal(readFileSync(path, 'utf8'), theirs);
      // Reloading then shows the file's text, and nothing held back
      // writes the old code into it afterwards.
      await dialogButton(driver, 'Reload');
      await waitForEditorText(driver, theirs);
      await typeAtEnd(driver, 'Q');
      await waitForEditorText(driver, `${theirs}Q`);
    });
  }
});

describe('preview of a read-only document', () => {
  let app;
  const text = [
    '---',
    'title: t',
    '---',
    '',
    '- [ ] task',
    '',
    '$$',
    'x',
    '$$',
    '',
    '```js',
    'let a;',
    '```',
    '',
    '```mermaid',
    'graph TD',
    '  A --> B',
    '```',
    '',
    '<div><b>html</b></div>',
    '',
    '[ref]: https://example.org',
    '',
  ].join('\n');
  before(async () => {
    const home = makeHome();
    const docs = docsFolder(home, { 'locked.md': text });
    app = await startEditor({ home, cwd: docs, args: ['locked.md'], settings: englishSettings() });
    await waitInPage(app.driver, inContent(`!!c.querySelector('.md-math-render .katex')`), 20_000);
  });
  after(async () => app?.close());

  for (const selector of [
    '.md-frontmatter-widget',
    '.md-math-render',
    '.md-codeblock-widget code',
    '.md-mermaid-inner',
    '.md-html-preview',
    '.md-metadata-reference',
  ]) {
    test(`a press on ${selector} opens no source`, async () => {
      const { driver } = app;
      const element = await driver.executeScript(
        `const e = document.querySelector('${content} ${selector}'); e.scrollIntoView({ block: 'center' }); return e;`,
        [],
      );
      await driver.elementClick(Object.values(element)[0]);
      await typeKeys(driver, 'q');
      assert.equal(
        await driver.executeScript(
          `return document.querySelectorAll('${content} .md-block--editing').length;`,
          [],
        ),
        0,
      );
      assert.equal(await editorText(driver), text);
    });
  }

  test('tasks still toggle', async () => {
    const { driver } = app;
    await driver.executeScript(
      `const line = document.querySelector('${content} .md-task-item');
       line.scrollIntoView({ block: 'center' });
       const box = line.getBoundingClientRect();
       const padding = parseFloat(getComputedStyle(line).paddingLeft);
       const x = box.left + padding - 18, y = box.top + box.height / 2;
       line.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, cancelable: true, button: 0, clientX: x, clientY: y }));
       return 0;`,
      [],
    );
    await eventually(async () => (await editorText(driver)) === text.replace('- [ ]', '- [x]'));
    await waitInPage(driver, inContent(`!!c.querySelector('.md-task-done')`));
  });
});
