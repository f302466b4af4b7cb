// Formatting on the real program: the Format and Paragraph menus and the
// formatting keys on a selection, HTML pasted from the X clipboard as
// Markdown, an image pasted from it and written beside the document on
// save, and copy as HTML read back from the X clipboard.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { waitInPage } from './harness.mjs';
import {
  answerDialogs,
  docsFolder,
  editorText,
  englishSettings,
  eventually,
  Keys,
  menu,
  pressKeys,
  startEditor,
  typeAtEnd,
  waitForEditorText,
  waitForToast,
} from './editorHelpers.mjs';

const activeView = `const content = document.querySelector('.document-editor-panel:not(.is-inactive) .cm-content');
  const view = content && content.cmTile && content.cmTile.root && content.cmTile.root.view;`;

/** Selects [from, to) of the active editor's text and gives it the focus. */
async function select(driver, from, to = from) {
  await driver.executeScript(
    `${activeView}
     view.dispatch({ selection: { anchor: arguments[0], head: arguments[1] } });
     view.focus();`,
    [from, to],
  );
}

/** The active editor's main selection as [from, to]. */
async function selection(driver) {
  return driver.executeScript(
    `${activeView}
     const main = view.state.selection.main;
     return [main.from, main.to];`,
    [],
  );
}

/** Replaces the active editor's whole text. */
async function setText(driver, text) {
  await driver.executeScript(
    `${activeView}
     view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: arguments[0] } });`,
    [text],
  );
}

const Shift = '\uE008';

/** Serves `data` as the X clipboard's only target `type`, as a copying program would. */
function putOnClipboard(type, data) {
  // xclip stays in the background as the clipboard's owner until another
  // program takes it over; it must not hold the test's output open.
  const owner = spawn('xclip', ['-selection', 'clipboard', '-t', type, '-i'], {
    stdio: ['pipe', 'ignore', 'ignore'],
  });
  owner.stdin.end(data);
  return owner;
}

/** What the X clipboard's owner gives for `type` ("" when it offers none). */
function readClipboard(type) {
  try {
    return execFileSync('xclip', ['-selection', 'clipboard', '-t', type, '-o'], {
      encoding: 'utf8',
      timeout: 10_000,
    });
  } catch {
    return '';
  }
}

// The smallest valid PNG: one red pixel.
const pixelPng = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGP4z8DwHwAFAAH/iZk9HQAAAABJRU5ErkJggg==',
  'base64',
);

describe('formatting a selection from the menus and keys', () => {
  let app;
  const owners = [];
  before(async () => {
    app = await startEditor({ settings: englishSettings() });
    await menu(app.driver, 'File', 'New');
    await typeAtEnd(app.driver, 'start');
  });
  after(async () => {
    for (const owner of owners) owner.kill();
    await app?.close();
  });

  test('bold from the menu, then Ctrl+B removes it again', async () => {
    await setText(app.driver, 'a word here');
    await select(app.driver, 2, 6);
    await menu(app.driver, 'Format', 'Bold');
    await waitForEditorText(app.driver, 'a **word** here');
    assert.deepEqual(await selection(app.driver), [4, 8]);
    await pressKeys(app.driver, Keys.Control, 'b');
    await waitForEditorText(app.driver, 'a word here');
    assert.deepEqual(await selection(app.driver), [2, 6]);
  });

  test('a numbered list from the menu, removed with Ctrl+Shift+7', async () => {
    await setText(app.driver, 'one\n\ntwo\nthree');
    await select(app.driver, 0, 14);
    await menu(app.driver, 'Paragraph', 'Numbered List');
    await waitForEditorText(app.driver, '1. one\n\n2. two\n3. three');
    await select(app.driver, 0, 23);
    await pressKeys(app.driver, Keys.Control, Shift, '7');
    await waitForEditorText(app.driver, 'one\n\ntwo\nthree');
  });

  test('headings by key and menu, a second time the same level removes it', async () => {
    await setText(app.driver, '- title');
    await select(app.driver, 4);
    await pressKeys(app.driver, Keys.Control, '2');
    await waitForEditorText(app.driver, '## title');
    await menu(app.driver, 'Paragraph', 'Heading 2');
    await waitForEditorText(app.driver, 'title');
  });

  test('a code block after the line, typed into at once, in both modes', async () => {
    for (const mode of ['preview', 'source']) {
      await setText(app.driver, 'text');
      await select(app.driver, 2);
      await pressKeys(app.driver, Keys.Control, Shift, 'k');
      await waitForEditorText(app.driver, 'text\n\n```\n\n```');
      await pressKeys(app.driver, 'x');
      await waitForEditorText(app.driver, 'text\n\n```\nx\n```');
      if (mode === 'preview') await menu(app.driver, 'View', 'Source Mode');
    }
  });

  test('a star typed over a selection goes on both sides of it', async () => {
    await setText(app.driver, 'a word');
    await select(app.driver, 2, 6);
    await pressKeys(app.driver, '*');
    await waitForEditorText(app.driver, 'a *word*');
    assert.deepEqual(await selection(app.driver), [3, 7]);
  });

  test('HTML pasted from another program goes in as Markdown', async () => {
    owners.push(
      putOnClipboard(
        'text/html',
        '<h2>Plan</h2><ul><li>one <b>bold</b></li><li><a href="https://x.org/a b">link</a></li></ul><p>after *it*</p>',
      ),
    );
    await eventually(() => readClipboard('text/html').includes('Plan'));
    // WebKit hands the page pasted markup re-serialised: addresses come
    // percent-encoded, so the link needs no angle brackets.
    await setText(app.driver, '');
    await select(app.driver, 0);
    await pressKeys(app.driver, Keys.Control, 'v');
    await waitForEditorText(
      app.driver,
      '## Plan\n\n- one **bold**\n- [link](https://x.org/a%20b)\n\nafter \\*it\\*',
    );
  });

  test('copy as HTML puts the HTML and the Markdown on the clipboard', async () => {
    await setText(app.driver, '# Title\n\nsome *text*');
    await select(app.driver, 0);
    await menu(app.driver, 'Format', 'Copy as HTML');
    await waitForToast(app.driver, 'HTML copied');
    await eventually(() => /<h1[^>]*>Title<\/h1>/.test(readClipboard('text/html')));
    // WebKitGTK hands other programs the plain text with CR LF line ends.
    assert.equal(readClipboard('text/plain').replace(/\r\n/g, '\n'), '# Title\n\nsome *text*');
  });
});

describe('an image pasted from the clipboard', () => {
  let app;
  let owner;
  before(async () => {
    app = await startEditor({ settings: englishSettings() });
    await menu(app.driver, 'File', 'New');
    await typeAtEnd(app.driver, 'Look:');
  });
  after(async () => {
    owner?.kill();
    await app?.close();
  });

  test('is linked at once and written into the asset folder on save', async () => {
    owner = putOnClipboard('image/png', pixelPng);
    await eventually(() => readClipboard('TARGETS').includes('image/png'));
    await pressKeys(app.driver, Keys.Control, 'v');
    await waitForToast(app.driver, 'Image inserted');
    const text = await editorText(app.driver);
    const link = /^Look:\n!\[\]\((\.vorlane-assets\/image-[0-9a-f-]{36}\.png)\)\n$/.exec(text);
    assert.ok(link, `editor shows ${JSON.stringify(text)}`);
    // The preview shows the image from memory before it is saved.
    await waitInPage(
      app.driver,
      `() => [...document.querySelectorAll('.cm-content img')].some((img) => img.naturalWidth === 1)`,
    );

    const docs = docsFolder(app.home);
    answerDialogs(app.home, join(docs, 'look.md'));
    await menu(app.driver, 'File', 'Save As…');
    const saved = join(docs, link[1]);
    // The images are written before the text.
    await eventually(() => existsSync(join(docs, 'look.md')));
    assert.deepEqual(readFileSync(saved), pixelPng);
    assert.equal(readFileSync(join(docs, 'look.md'), 'utf8'), text);
    assert.deepEqual(readdirSync(join(docs, '.vorlane-assets')), [link[1].split('/')[1]]);
  });

  test('an image dragged within the page goes in at the cursor and is saved with its extension', async () => {
    await typeAtEnd(app.driver, 'End');
    // A drag from inside the page reaches the editor as a DOM drop; files
    // from other programs come as window events the workspace handles.
    await app.driver.executeScript(
      `const bytes = Uint8Array.from(atob(arguments[0]), (c) => c.charCodeAt(0));
       const transfer = new DataTransfer();
       transfer.items.add(new File([bytes], 'photo.PNG', { type: 'image/png' }));
       const content = document.querySelector('.document-editor-panel:not(.is-inactive) .cm-content');
       const box = content.getBoundingClientRect();
       content.dispatchEvent(new DragEvent('drop', {
         dataTransfer: transfer, bubbles: true, cancelable: true,
         clientX: box.left + 5, clientY: box.top + 5,
       }));`,
      [pixelPng.toString('base64')],
    );
    const link = await eventually(async () =>
      /\nEnd\n!\[\]\((\.vorlane-assets\/image-[0-9a-f-]{36}\.PNG)\)\n$/.exec(
        await editorText(app.driver),
      ),
    );
    await pressKeys(app.driver, Keys.Control, 's');
    const saved = join(app.home.home, 'docs', link[1]);
    await eventually(
      async () =>
        readFileSync(join(app.home.home, 'docs', 'look.md'), 'utf8') ===
        (await editorText(app.driver)),
    );
    assert.deepEqual(readFileSync(saved), pixelPng);
  });
});
