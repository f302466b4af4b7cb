// Opening a document of megabytes through File › Open… on the real program:
// the editor of a large text is built over several frames, so these check
// that what a person sees once it stands is what a small document shows:
// the whole text, a clean tab, the caret on the first line, the status
// bar's figures, the outline, and an undo history without the opening; and
// that a dialog opened meanwhile keeps the keys.
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { makeHome, waitInPage } from './harness.mjs';
import {
  activeContent,
  clickWhere,
  docsFolder,
  editorText,
  englishSettings,
  eventually,
  Keys,
  menu,
  openDocument,
  openFromMenu,
  pressKeys,
  startEditor,
  tabs,
  typeAtEnd,
} from './editorHelpers.mjs';

/** About `size` bytes of sections with headings, paragraphs and lists, in plain ASCII words. */
function largeDocument(size) {
  const parts = ['# Big document\n\n'];
  let length = parts[0].length;
  for (let n = 1; length < size; n += 1) {
    const part =
      `## Section ${n}\n\nA paragraph of section ${n} with several plain words in it.\n\n` +
      `- item one of ${n}\n- item two of ${n}\n\n`;
    parts.push(part);
    length += part.length;
  }
  return parts.join('');
}

/** Types `text` as key presses, into whatever holds the focus. */
async function typeInFocused(driver, text) {
  const actions = [...text].flatMap((key) => [
    { type: 'keyDown', value: key },
    { type: 'keyUp', value: key },
  ]);
  await driver.performActions([{ type: 'key', id: 'keyboard', actions }]);
  await driver.releaseActions();
}

/** The status bar's figures, as numbers. */
const statusFigures = (driver) =>
  driver.executeScript(
    `const items = [...document.querySelectorAll('.statusbar .status-item')].map((i) => i.textContent);
     const figure = (unit) => {
       const item = items.find((text) => text.endsWith(' ' + unit));
       return item === undefined ? null : Number(item.replace(/[^0-9]/g, ''));
     };
     const line = items.find((text) => text.startsWith('Ln '));
     return { words: figure('words'), chars: figure('chars'), lines: figure('lines'),
              line: line === undefined ? null : Number(line.slice(3)) };`,
    [],
  );

describe('a document of megabytes opened from the File menu', () => {
  let app;
  let path;
  const text = largeDocument(1536 * 1024);
  before(async () => {
    const home = makeHome();
    const docs = docsFolder(home);
    path = join(docs, 'big.md');
    writeFileSync(path, text);
    app = await startEditor({
      home,
      settings: englishSettings({ sidebarVisible: true, defaultSidebarTab: 'outline' }),
    });
  });
  after(async () => app?.close());

  test('shows its whole text in a clean tab, with its figures and outline', async () => {
    const { driver } = app;
    await openFromMenu(app, path);
    await eventually(async () => (await editorText(driver))?.length === text.length, 60_000);
    assert.equal(await editorText(driver), text);

    const expected = {
      words: text.split(/\s+/).filter((word) => word !== '').length,
      chars: text.length,
      lines: text.split('\n').length,
      line: 1,
    };
    const figures = await eventually(async () => {
      const shown = await statusFigures(driver);
      return shown.words === expected.words && shown;
    }, 30_000);
    assert.deepEqual(figures, expected);
    assert.deepEqual(
      (await tabs(driver)).map(({ name, dirty, active }) => ({ name, dirty, active })),
      [{ name: 'big.md', dirty: false, active: true }],
    );

    const rows = await eventually(
      () =>
        driver.executeScript(
          `const rows = [...document.querySelectorAll('.outline-item')];
           return rows.length > 1 && rows.slice(0, 3).map((row) => row.dataset.level + ' ' + row.textContent);`,
          [],
        ),
      30_000,
    );
    assert.deepEqual(rows, ['1 Big document', '2 Section 1', '2 Section 2']);
  });

  test('undo takes back typing, never the opening itself', async () => {
    const { driver } = app;
    await typeAtEnd(driver, 'x');
    await eventually(async () => (await editorText(driver))?.endsWith('x'), 30_000);
    await eventually(async () => (await tabs(driver))[0]?.dirty, 30_000);
    await pressKeys(driver, Keys.Control, 'z');
    await eventually(async () => (await editorText(driver)) === text, 30_000);
    // A second undo has nothing left: the opened text stays.
    await pressKeys(driver, Keys.Control, 'z');
    await eventually(async () => !(await tabs(driver))[0]?.dirty, 30_000);
    assert.equal(await editorText(driver), text);
  });
});

describe('a document of megabytes jumped through to its end', () => {
  let app;
  let path;
  // The sections of the first document, then a last heading far down.
  const text = `${largeDocument(5 * 1024 * 1024)}# Last heading\n\nfinal line\n`;
  before(async () => {
    const home = makeHome();
    path = join(docsFolder(home), 'big.md');
    writeFileSync(path, text);
    app = await startEditor({ home, settings: englishSettings() });
  });
  after(async () => app?.close());

  test('shows the end decorated right after Ctrl+End from the first line', async () => {
    const { driver } = app;
    await openFromMenu(app, path);
    await eventually(async () => (await editorText(driver))?.length === text.length, 60_000);
    await clickWhere(driver, `return document.querySelector(arguments[0] + ' .cm-line');`, [
      activeContent,
    ]);
    await pressKeys(driver, Keys.Control, Keys.End);
    const lastHeading = () =>
      driver.executeScript(
        `const line = [...document.querySelectorAll(arguments[0] + ' .cm-line')]
           .find((l) => l.textContent.includes('Last heading'));
         return line ? line.className + ' | ' + line.textContent : null;`,
        [activeContent],
      );
    await eventually(async () => /md-heading-1/.test((await lastHeading()) ?? ''), 20_000).catch(
      () => {},
    );
    assert.match((await lastHeading()) ?? '', /md-heading-1 \| Last heading$/);
  });
});

describe('find opened while a document of megabytes is still opening', () => {
  let app;
  let path;
  const text = largeDocument(5 * 1024 * 1024);
  before(async () => {
    const home = makeHome();
    const docs = docsFolder(home);
    path = join(docs, 'big.md');
    writeFileSync(path, text);
    writeFileSync(join(docs, 'small.md'), 'small text\n');
    app = await startEditor({ home, settings: englishSettings() });
    await openDocument(app, join(docs, 'small.md'), 'small text\n', 20_000);
  });
  after(async () => app?.close());

  test('keeps the keys in the find field once the document is shown, never in the text', async () => {
    const { driver } = app;
    await openFromMenu(app, path);
    // Find is asked for over the small document while the large one is read and built.
    await menu(driver, 'Edit', 'Find');
    await waitInPage(driver, `() => document.querySelector('.document-search-modal')`);
    await typeInFocused(driver, 'Section');
    await eventually(async () => (await editorText(driver))?.length === text.length, 60_000);
    await typeInFocused(driver, ' 12');

    const field = () =>
      driver.executeScript(
        `return document.querySelector('.document-search-modal .global-search-input')?.value ?? null;`,
        [],
      );
    await eventually(async () => (await field()) === 'Section 12', 10_000).catch(() => {});
    assert.equal(await field(), 'Section 12');
    assert.equal(await editorText(driver), text);
    assert.deepEqual(
      (await tabs(driver)).map(({ name, dirty, active }) => ({ name, dirty, active })),
      [
        { name: 'small.md', dirty: false, active: false },
        { name: 'big.md', dirty: false, active: true },
      ],
    );
  });
});
