// The keyboard after a press on a block widget of the live preview. A press
// that opens a widget's source (diagram, formula, code, HTML block) gives it
// the keys: Ctrl+End moves to the source's end and typing goes there, as in
// any text field. Otherwise (a details summary, an image, any widget of a
// read-only document) the editor keeps them: Ctrl+End moves the caret to
// the document's end and typing goes there. A widget's own control (the
// code block's language picker) keeps the keys until Escape or Ctrl+End
// hands them back.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { chmodSync, copyFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { makeHome, root, waitInPage } from './harness.mjs';
import {
  activeContent,
  docsFolder,
  editorText,
  englishSettings,
  eventually,
  Keys,
  openDocument,
  pressKeys,
  startEditor,
} from './editorHelpers.mjs';

const content = activeContent;

/** One of each block widget between two lines of text; the last line ends the document. */
const blocks = [
  'First line.',
  '',
  '```mermaid',
  'flowchart LR',
  '  Alpha --> Beta',
  '```',
  '',
  '$$',
  'x^2 + y^2',
  '$$',
  '',
  '```js',
  'const answer = 42;',
  '```',
  '',
  '<div><b>html block</b></div>',
  '',
  '<details>',
  '<summary>More</summary>',
  '',
  'Hidden text.',
  '',
  '</details>',
  '',
  '![a dot](dot.png)',
  '',
  'Last line.',
].join('\n');

/** Types `text` key by key on whatever has the focus, as a person does. */
async function typeKeys(driver, text) {
  const actions = [];
  for (const key of text)
    actions.push({ type: 'keyDown', value: key }, { type: 'keyUp', value: key });
  await driver.performActions([{ type: 'key', id: 'keyboard', actions }]);
  await driver.releaseActions();
}

/** Presses (WebDriver's real pointer) the element `selector` finds inside the editor. */
async function pressOn(driver, selector) {
  const element = await waitInPage(
    driver,
    `() => document.querySelector(${JSON.stringify(`${content} ${selector}`)})`,
    20_000,
  );
  await driver.executeScript(`arguments[0].scrollIntoView({ block: 'center' }); return 0;`, [
    element,
  ]);
  await driver.elementClick(Object.values(element)[0]);
}

describe('the keyboard after a press on a block widget', () => {
  let app;
  let path;
  before(async () => {
    const home = makeHome();
    const docs = docsFolder(home);
    copyFileSync(join(root, 'web', 'public', 'icon-32.png'), join(docs, 'dot.png'));
    path = join(docs, 'blocks.md');
    writeFileSync(path, blocks);
    app = await startEditor({ home, settings: englishSettings() });
    await openDocument(app, path, blocks, 20_000);
    await waitInPage(
      app.driver,
      `() => document.querySelector('${content} .md-image-widget img')?.complete`,
      20_000,
    );
  });
  after(async () => app?.close());

  // What is pressed: the drawing or text a person sees of each widget; the
  // last line of its source, where Ctrl+End and "Z" type (none: the
  // document's end).
  const cases = [
    {
      widget: 'diagram',
      selector: '.md-mermaid-inner[data-visual-ready="true"] svg',
      sourceEnd: '  Alpha --> Beta',
    },
    {
      widget: 'display formula',
      selector: '.md-math-render .katex-display',
      sourceEnd: 'x^2 + y^2',
    },
    {
      widget: 'code block',
      selector: '.md-codeblock-widget code',
      sourceEnd: 'const answer = 42;',
    },
    {
      widget: 'HTML block',
      selector: '.md-html-preview b',
      sourceEnd: '<div><b>html block</b></div>',
    },
    { widget: 'details summary', selector: '.md-html-preview summary' },
    { widget: 'image', selector: '.md-image-widget img' },
  ];
  for (const { widget, selector, sourceEnd } of cases) {
    const where = sourceEnd ? 'the end of its source' : "the document's end";
    test(`Ctrl+End and typing after a press on the ${widget} type at ${where}`, async () => {
      const expected = sourceEnd ? blocks.replace(sourceEnd, `${sourceEnd}Z`) : `${blocks}Z`;
      await pressOn(app.driver, selector);
      await pressKeys(app.driver, Keys.Control, Keys.End);
      await typeKeys(app.driver, 'Z');
      await eventually(async () => (await editorText(app.driver)) === expected, 10_000).catch(
        async () => {
          assert.equal(await editorText(app.driver), expected);
        },
      );
      // Take the key back, so each case starts from the same document.
      await typeKeys(app.driver, '\uE003');
      await eventually(async () => (await editorText(app.driver)) === blocks);
    });
  }

  test('a press on a summary still opens and closes its details', async () => {
    const open = () =>
      app.driver.executeScript(
        `return document.querySelector('${content} .md-html-preview details').open;`,
        [],
      );
    const before = await open();
    await pressOn(app.driver, '.md-html-preview summary');
    await eventually(async () => (await open()) !== before);
    await pressOn(app.driver, '.md-html-preview summary');
    await eventually(async () => (await open()) === before);
  });
});

describe("a code block's language picker", () => {
  let app;
  const text = 'First line.\n\n```js\nlet a;\n```\n\nLast line.';
  before(async () => {
    const home = makeHome();
    const path = join(docsFolder(home), 'code.md');
    writeFileSync(path, text);
    app = await startEditor({ home, settings: englishSettings() });
    await openDocument(app, path, text, 20_000);
  });
  after(async () => app?.close());

  /** Gives the picker the focus, as a press on it does once its list is closed again. */
  async function focusPicker() {
    await waitInPage(
      app.driver,
      `() => { const select = document.querySelector('${content} .md-codeblock-lang');
               select?.focus();
               return document.activeElement === select; }`,
    );
  }

  test('Escape hands the keys back to the editor, after the block', async () => {
    await focusPicker();
    await pressKeys(app.driver, '\uE00C');
    await typeKeys(app.driver, 'Z');
    await eventually(
      async () => (await editorText(app.driver)) === text.replace('```\n\n', '```\nZ\n'),
    );
    await typeKeys(app.driver, '\uE003');
    await eventually(async () => (await editorText(app.driver)) === text);
  });

  test('Ctrl+End hands them back with the caret at the document end', async () => {
    await focusPicker();
    await pressKeys(app.driver, Keys.Control, Keys.End);
    await typeKeys(app.driver, 'Z');
    await eventually(async () => (await editorText(app.driver)) === `${text}Z`);
  });
});

describe('the keyboard after a press on a widget of a read-only document', () => {
  let app;
  const text = [
    'First line with $y^2$ inline.',
    '',
    '$$',
    'x^2',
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
    '<div><a href="https://example.com">a link</a></div>',
    '',
    '<details>',
    '<summary>More</summary>',
    '',
    'Hidden text.',
    '',
    '</details>',
    '',
    'Last line.',
  ].join('\n');
  before(async () => {
    const home = makeHome();
    const docs = docsFolder(home);
    const path = join(docs, 'locked.md');
    writeFileSync(path, text);
    chmodSync(path, 0o444);
    app = await startEditor({ home, cwd: docs, args: ['locked.md'], settings: englishSettings() });
    await waitInPage(
      app.driver,
      `() => document.querySelector('${content} .md-mermaid-inner[data-visual-ready="true"] svg')`,
      30_000,
    );
  });
  after(async () => app?.close());

  /** The editor's caret and whether the editor has the keyboard. */
  const caret = () =>
    app.driver.executeScript(
      `const view = document.querySelector('${content}').cmTile.root.view;
       return { head: view.state.selection.main.head, focused: view.hasFocus };`,
      [],
    );

  const cases = [
    { widget: 'display formula', selector: '.md-math-render .katex-display' },
    { widget: 'inline formula', selector: '.md-math-inline .katex' },
    { widget: 'diagram', selector: '.md-mermaid-inner svg' },
    { widget: 'code block', selector: '.md-codeblock-widget code' },
    { widget: 'HTML link', selector: '.md-html-preview a' },
    { widget: 'details summary', selector: '.md-html-preview summary' },
  ];
  for (const { widget, selector } of cases) {
    test(`Ctrl+End after a press on the ${widget} moves the caret to the end`, async () => {
      await app.driver.executeScript(
        `const view = document.querySelector('${content}').cmTile.root.view;
         view.dispatch({ selection: { anchor: 0 } });
         return 0;`,
        [],
      );
      await pressOn(app.driver, selector);
      await pressKeys(app.driver, Keys.Control, Keys.End);
      await eventually(async () => {
        const now = await caret();
        return now.focused && now.head === text.length;
      }).catch(async () => assert.deepEqual(await caret(), { head: text.length, focused: true }));
    });
  }
});
