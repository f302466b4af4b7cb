// The deletion and caret keys around and inside the live preview's blocks,
// on the real program with real keys: Backspace after a block deletes one
// character, never the block; Backspace under code enters the code, never
// joins the fence; Enter at a definition's start adds a line above it;
// Backspace in an emptied source deletes that block and nothing around it;
// Ctrl+Home and Ctrl+End in a source move in the source, as in any text
// field; a source opened at the bottom of the window is scrolled into view
// together with its drawing; a reload from disk keeps a table cell's focus;
// code typed beside a CPU load lands in its block.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { makeHome, waitInPage } from './harness.mjs';
import {
  activeContent,
  clickWhere,
  cpuLoad,
  docsFolder,
  editorText,
  englishSettings,
  eventually,
  Keys,
  openAndWaitFor,
  pressKeys,
  startEditor,
  typeAtEnd,
  waitForEditorText,
} from './editorHelpers.mjs';

const content = activeContent;
const Backspace = '\uE003';
const Enter = '\uE007';
const Tab = '\uE004';
const { Control, End, Home } = Keys;

/** Types `text` key by key on whatever has the focus. */
async function typeKeys(driver, text) {
  const actions = [];
  for (const key of text)
    actions.push({ type: 'keyDown', value: key }, { type: 'keyUp', value: key });
  await driver.performActions([{ type: 'key', id: 'keyboard', actions }]);
  await driver.releaseActions();
}

/** A page predicate over the active editor's content element (`c`). */
const inContent = (body) =>
  `() => { const c = document.querySelector('${content}'); return !!c && (${body}); }`;

/** Clicks (WebDriver's real pointer) the element `selector` finds in the editor, once drawn. */
async function pressOn(driver, selector) {
  const element = await waitInPage(
    driver,
    `() => document.querySelector(${JSON.stringify(`${content} ${selector}`)})`,
    20_000,
  );
  await driver.elementClick(Object.values(element)[0]);
}

/** Waits until a widget's source has the keyboard. */
async function inSource(driver) {
  await waitInPage(driver, `() => document.activeElement?.matches('[data-block-source]')`);
}

describe('keys around and inside preview blocks', () => {
  let app;
  let docs;
  let serial = 0;
  before(async () => {
    const home = makeHome();
    docs = docsFolder(home);
    app = await startEditor({ home, settings: englishSettings() });
  });
  after(async () => app?.close());

  /** Opens `text` as a new file and waits until `probe` holds in the editor; answers its path. */
  async function open(text, probe) {
    serial += 1;
    const path = join(docs, `doc-${serial}.md`);
    writeFileSync(path, text);
    await openAndWaitFor(app, path, inContent(probe));
    return path;
  }

  // The document, what shows it is drawn, the keys typed at its end after Ctrl+End, the text after.
  const atTheEnd = [
    [
      'a line typed under a table',
      'intro\n\n| a | b |\n|---|---|\n| 1 | 2 |\n',
      `c.querySelector('.md-table-widget')`,
      `x${Backspace}`,
      'intro\n\n| a | b |\n|---|---|\n| 1 | 2 |\n',
    ],
    ['a rule', 'intro\n\n---', `c.querySelector('.md-hr-widget')`, Backspace, 'intro\n\n--'],
    [
      'a formula',
      'intro\n\n$$\nx\n$$',
      `c.querySelector('.md-math-render .katex')`,
      Backspace,
      'intro\n\n$$\nx\n$',
    ],
    [
      'a code block',
      'intro\n\n```js\nlet a;\n```',
      `c.querySelector('.md-codeblock-widget')`,
      Backspace,
      'intro\n\n```js\nlet a;\n``',
    ],
  ];
  for (const [name, text, probe, keys, expected] of atTheEnd) {
    test(`Backspace at the end of ${name} deletes one character`, async () => {
      await open(text, probe);
      await typeAtEnd(app.driver, keys);
      await waitForEditorText(app.driver, expected);
    });
  }

  // A document with code under a heading, before and after pressing its
  // heading, Home, Backspace twice and "Q": the first Backspace enters the
  // code above at its end (the heading is never joined to the closing
  // fence), the second deletes the code's last character.
  const underCode = [
    [
      'a blank line',
      'intro\n\n```js\nlet a = 1;\n```\n\n## Next\n\nPara.\n\n```sh\nnpm i\n```\n\nEnd.\n',
      'intro\n\n```js\nlet a = 1Q\n```\n\n## Next\n\nPara.\n\n```sh\nnpm i\n```\n\nEnd.\n',
    ],
    [
      'no blank line',
      'intro\n\n```js\nlet a = 1;\n```\n## Next\n\nPara.\n\n```sh\nnpm i\n```\n\nEnd.\n',
      'intro\n\n```js\nlet a = 1Q\n```\n## Next\n\nPara.\n\n```sh\nnpm i\n```\n\nEnd.\n',
    ],
  ];
  for (const [name, text, expected] of underCode) {
    test(`Backspace at the start of a heading under code and ${name} types into the code`, async () => {
      await open(text, `c.querySelectorAll('.md-codeblock-widget').length === 2`);
      await clickWhere(
        app.driver,
        `return [...document.querySelectorAll('${content} .cm-line')]
           .find((line) => line.textContent.trim() === 'Next');`,
      );
      await pressKeys(app.driver, Home);
      await typeKeys(app.driver, Backspace);
      await inSource(app.driver);
      await typeKeys(app.driver, `${Backspace}Q`);
      await waitForEditorText(app.driver, expected);
    });
  }

  test('Enter at the start of a definition adds a line above it, where the next key lands', async () => {
    await open(
      'para\n\n[x]: https://example.com\n[y]: https://example.com/y\n\nend',
      `c.querySelectorAll('.md-metadata-preview').length === 2`,
    );
    await pressOn(app.driver, '.md-metadata-preview');
    await inSource(app.driver);
    await typeKeys(app.driver, `${Enter}Q`);
    await waitForEditorText(
      app.driver,
      'para\n\nQ\n[x]: https://example.com\n[y]: https://example.com/y\n\nend',
    );
  });

  test('a reload from disk while a table cell has the focus keeps the focus in that cell', async () => {
    const table = 'intro\n\n| a | b |\n| --- | --- |\n| c | d |\n';
    const path = await open(table, `c.querySelector('.md-table-widget td')`);
    await pressOn(app.driver, '.md-table-widget td');
    const inFirstCell = `() => document.activeElement?.matches('${content} .md-table-widget td') &&
      document.activeElement.textContent === 'c'`;
    await waitInPage(app.driver, inFirstCell);
    writeFileSync(path, `${table}\nadded\n`);
    await waitForEditorText(app.driver, `${table}\nadded\n`);
    await waitInPage(app.driver, inFirstCell);
    await typeKeys(app.driver, `${Tab}Q`);
    await waitForEditorText(app.driver, 'intro\n\n| a | b |\n| --- | --- |\n| c | dQ |\n\nadded\n');
  });

  test('code typed into a new block beside a CPU load lands in the block, every key', async () => {
    const code = 'const total = add(1, 2); // ok';
    const stopLoad = cpuLoad();
    try {
      for (let round = 0; round < 2; round++) {
        await open('intro\n', `c.querySelector('.cm-line')`);
        await pressOn(app.driver, '.cm-line');
        await pressKeys(app.driver, Control, End);
        await typeKeys(app.driver, `\`\`\`js${Enter}${code}`);
        await waitForEditorText(app.driver, `intro\n\`\`\`js\n${code}\n\`\`\``, 30_000);
      }
    } finally {
      stopLoad();
    }
  });

  // The document around one block, what to press to open its source, the keys that empty it.
  const emptied = [
    ['a formula', 'a\n\n$$\nx\n$$\n\nz', '.md-math-render .katex', [End, Backspace]],
    [
      'a diagram',
      'a\n\n```mermaid\ngraph TD\n```\n\nz',
      '.md-mermaid-inner[data-visual-ready="true"] svg',
      [Control, 'a'],
    ],
    ['a code block', 'a\n\n```\nx\n```\n\nz', '.md-codeblock-widget code', [End, Backspace]],
    ['a definition', 'a\n\n[r]: https://example.com\n\nz', '.md-metadata-preview', [Control, 'a']],
  ];
  for (const [name, text, selector, emptyKeys] of emptied) {
    test(`Backspace in the emptied source of ${name} deletes the block and nothing around it`, async () => {
      await open(text, `c.querySelector('${selector}')`);
      await pressOn(app.driver, selector);
      await inSource(app.driver);
      if (emptyKeys[0] === Control) {
        await pressKeys(app.driver, Control, 'a');
        await typeKeys(app.driver, Backspace);
      } else {
        await typeKeys(app.driver, emptyKeys.join(''));
      }
      await waitInPage(app.driver, `() => document.activeElement?.textContent.trim() === ''`);
      await typeKeys(app.driver, Backspace);
      await waitForEditorText(app.driver, 'a\n\n\nz');
    });
  }

  test('Backspace in emptied front matter deletes it and nothing after it', async () => {
    await open('---\ntitle: x\n---\n\nz', `c.querySelector('.md-frontmatter-widget')`);
    await pressOn(app.driver, '.md-frontmatter-label');
    await inSource(app.driver);
    await pressKeys(app.driver, Control, 'a');
    await typeKeys(app.driver, Backspace);
    await waitInPage(app.driver, `() => document.activeElement?.textContent.trim() === ''`);
    // The emptied front matter stays a block while its source has the keyboard.
    assert.ok(await app.driver.executeScript(`return !!document.activeElement?.isConnected;`, []));
    await typeKeys(app.driver, Backspace);
    await waitForEditorText(app.driver, '\nz');
  });

  // The document, what to press to open the source, the text after Ctrl+Home "P", Ctrl+End "Q".
  const edges = [
    [
      'a code block',
      'top\n\n```js\nline1\nline2\n```\n\nbottom',
      '.md-codeblock-widget code',
      'top\n\n```js\nPline1\nline2Q\n```\n\nbottom',
    ],
    [
      'a formula',
      'top\n\n$$\na +\nb\n$$\n\nbottom',
      '.md-math-render .katex',
      'top\n\n$$\nPa +\nbQ\n$$\n\nbottom',
    ],
  ];
  for (const [name, text, selector, expected] of edges) {
    test(`Ctrl+Home and Ctrl+End in the source of ${name} move within the source`, async () => {
      await open(text, `c.querySelector('${selector}')`);
      await pressOn(app.driver, selector);
      await inSource(app.driver);
      await pressKeys(app.driver, Control, Home);
      await typeKeys(app.driver, 'P');
      await pressKeys(app.driver, Control, End);
      await typeKeys(app.driver, 'Q');
      await waitForEditorText(app.driver, expected);
    });
  }

  // A block whose drawing shows at the window's bottom edge: its drawing, what shows it is drawn, its root.
  const atTheBottom = [
    [
      'a formula',
      '$$\n\\sum_{i=1}^{n} i^2\n$$',
      '.md-math-render',
      '.md-math-render .katex',
      '.md-math-block',
    ],
    [
      'a diagram',
      '```mermaid\ngraph TD\n  A --> B\n```',
      '.md-mermaid-inner',
      '.md-mermaid-inner[data-visual-ready="true"] svg',
      '.md-mermaid-widget',
    ],
  ];
  for (const [name, block, selector, drawn, widget] of atTheBottom) {
    test(`the source of ${name} opened at the window's bottom is scrolled into view with its drawing`, async () => {
      const lines = Array.from({ length: 60 }, (_, i) => `line ${i + 1}`).join('\n\n');
      await open(`${lines}\n\n${block}\n\n${lines}`, `c.querySelector('.cm-line')`);
      // Bring the block into the drawn part of the document, at the window's bottom.
      await app.driver.executeScript(
        `const view = document.querySelector('${content}').cmTile.root.view;
         const at = view.state.doc.toString().indexOf(arguments[0]);
         view.dispatch({ effects: view.constructor.scrollIntoView(at, { y: 'end' }) });
         return 0;`,
        [block],
      );
      // Scroll until only the drawing's top shows at the bottom of the window
      // (again once it is drawn: a diagram is drawn when it comes into view).
      const toBottom = `() => {
           const drawing = document.querySelector('${content} ${selector}');
           if (!drawing) return false;
           const scroller = drawing.closest('.cm-scroller');
           const bottom = scroller.getBoundingClientRect().bottom;
           const top = drawing.getBoundingClientRect().top;
           if (Math.abs(top - (bottom - 12)) <= 2) return true;
           scroller.scrollTop += top - (bottom - 12);
           return false;
         }`;
      await waitInPage(app.driver, toBottom);
      await waitInPage(app.driver, inContent(`c.querySelector('${drawn}')`), 20_000);
      await waitInPage(app.driver, toBottom);
      // A press on the strip of the drawing that shows.
      const [x, y] = await app.driver.executeScript(
        `const box = document.querySelector('${content} ${selector}').getBoundingClientRect();
         return [Math.round(box.left + box.width / 3), Math.round(box.top + 5)];`,
        [],
      );
      await app.driver.performActions([
        {
          type: 'pointer',
          id: 'mouse',
          parameters: { pointerType: 'mouse' },
          actions: [
            { type: 'pointerMove', origin: 'viewport', x, y },
            { type: 'pointerDown', button: 0 },
            { type: 'pointerUp', button: 0 },
          ],
        },
      ]);
      await app.driver.releaseActions();
      await inSource(app.driver);
      await eventually(async () =>
        app.driver.executeScript(
          `const root = document.activeElement.closest('${widget}');
           const scroller = root.closest('.cm-scroller').getBoundingClientRect();
           const box = root.getBoundingClientRect();
           return box.top >= scroller.top - 1 && box.bottom <= scroller.bottom + 1;`,
          [],
        ),
      ).catch(async () => {
        const where = await app.driver.executeScript(
          `const root = document.activeElement.closest('${widget}');
           return [root.getBoundingClientRect().bottom,
                   root.closest('.cm-scroller').getBoundingClientRect().bottom];`,
          [],
        );
        assert.fail(`the widget's bottom ${where[0]} lies below the window's ${where[1]}`);
      });
      assert.equal((await editorText(app.driver)).includes(block), true);
    });
  }
});
