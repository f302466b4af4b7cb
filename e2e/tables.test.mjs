// Tables on the real program: inserted through the size picker, edited in
// their widget (typing, line breaks, the toolbar, the keys at the table's
// edges, IME composition), copied as cells and saved as Markdown.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { makeHome, root, waitInPage } from './harness.mjs';
import {
  activeContent,
  answerDialogs,
  clickWhenShown,
  clickWhere,
  cpuLoad,
  docsFolder,
  editorText,
  englishSettings,
  eventually,
  menu,
  openAndWaitFor,
  pressKeys,
  programPid,
  programWindow,
  startEditor,
  typeAtEnd,
  waitForEditorText,
} from './editorHelpers.mjs';

const content = activeContent;
const widget = `${content} .md-table-widget`;
const Enter = '\uE007';
const Tab = '\uE004';
const Shift = '\uE008';
const Backspace = '\uE003';
const ArrowDown = '\uE015';

async function openFile(app, path) {
  await openAndWaitFor(app, path, `() => document.querySelector('${widget} td')`);
}

/** Clicks the cell at (row, col) of the first table widget; row 0 is the header. */
async function clickCell(driver, row, col) {
  await clickWhere(
    driver,
    `const rows = document.querySelectorAll('${widget} tr');
     return rows[arguments[0]].children[arguments[1]];`,
    [row, col],
  );
  await waitInPage(
    driver,
    `() => document.activeElement && document.activeElement.matches('${widget} td, ${widget} th')`,
  );
}

/** Where the focus is: a cell's (row, col) or "editor" (the text) or the active element's tag. */
async function focusPlace(driver) {
  return driver.executeScript(
    `const active = document.activeElement;
     if (active && active.matches('${widget} td, ${widget} th')) {
       const row = [...document.querySelectorAll('${widget} tr')].indexOf(active.parentElement);
       return row + ',' + [...active.parentElement.children].indexOf(active);
     }
     if (active && active.matches('${content}')) return 'editor';
     return active ? active.tagName : null;`,
    [],
  );
}

/** Types into whatever has the focus, through real key events. */
async function typeKeys(driver, text) {
  const active = await driver.executeScript('return document.activeElement;', []);
  await driver.elementSendKeys(Object.values(active)[0], text);
}

/** The caret's line number and column in the editor's text. */
async function caretLineColumn(driver) {
  return driver.executeScript(
    `const view = document.querySelector('${content}').cmTile.root.view;
     const head = view.state.selection.main.head;
     const line = view.state.doc.lineAt(head);
     return [line.number, head - line.from];`,
    [],
  );
}

/** Drags the pointer from one cell to another (rows and columns as in clickCell). */
async function dragCells(driver, from, to) {
  const centre = (row, col) =>
    driver.executeScript(
      `const cell = document.querySelectorAll('${widget} tr')[arguments[0]].children[arguments[1]];
       const box = cell.getBoundingClientRect();
       return [Math.round(box.left + box.width / 2), Math.round(box.top + box.height / 2)];`,
      [row, col],
    );
  const [x1, y1] = await centre(...from);
  const [x2, y2] = await centre(...to);
  await driver.performActions([
    {
      type: 'pointer',
      id: 'mouse',
      parameters: { pointerType: 'mouse' },
      actions: [
        { type: 'pointerMove', x: x1, y: y1, origin: 'viewport' },
        { type: 'pointerDown', button: 0 },
        {
          type: 'pointerMove',
          x: Math.round((x1 + x2) / 2),
          y: Math.round((y1 + y2) / 2),
          origin: 'viewport',
          duration: 50,
        },
        { type: 'pointerMove', x: x2, y: y2, origin: 'viewport', duration: 50 },
        { type: 'pointerUp', button: 0 },
      ],
    },
  ]);
  await driver.releaseActions();
}

async function toolbarButton(driver, action) {
  await clickWhenShown(
    driver,
    `const button = document.querySelector('${widget} [data-action="${action}"]');
     return button && button.getBoundingClientRect().width > 0 ? button : null;`,
  );
}

/** Picks an entry of Paragraph › Edit Table, hovering the submenu's row as a person would. */
async function editTableMenu(driver, entry) {
  await clickWhere(
    driver,
    `return [...document.querySelectorAll('.menubar-trigger')].find((b) => b.textContent === 'Paragraph');`,
  );
  const row = await driver.executeScript(
    `return [...document.querySelectorAll('.menubar-dropdown .menubar-item--submenu')]
       .find((b) => b.textContent.includes('Edit Table'));`,
    [],
  );
  await driver.performActions([
    {
      type: 'pointer',
      id: 'mouse',
      parameters: { pointerType: 'mouse' },
      actions: [{ type: 'pointerMove', origin: row, x: 0, y: 0 }],
    },
  ]);
  await driver.releaseActions();
  await clickWhenShown(
    driver,
    `return [...document.querySelectorAll('.menubar-submenu .menubar-item')]
       .find((b) => b.querySelector('.menubar-item-label').textContent === arguments[0]);`,
    [entry],
  );
}

describe('tables', () => {
  let app;
  let docs;
  before(async () => {
    const home = makeHome();
    docs = docsFolder(home);
    app = await startEditor({ home, settings: englishSettings() });
  });
  after(async () => app?.close());

  test('a table inserted through the picker takes typing, "|" and Enter, and saves as Markdown', async () => {
    const { driver } = app;
    await menu(driver, 'File', 'New');
    await typeAtEnd(driver, 'intro');
    await menu(driver, 'Paragraph', 'Insert Table…');
    // The picker's grid cell is pressed from the page: its look is the stylesheet's, which may give it no size.
    await waitInPage(
      driver,
      `() => document.querySelector('.table-size-cell[aria-label="2 × 2"]')`,
    );
    await driver.executeScript(
      `document.querySelector('.table-size-cell[aria-label="2 × 2"]').click(); return 0;`,
      [],
    );
    await waitForEditorText(driver, 'intro\n\n|  |  |\n| --- | --- |\n|  |  |');
    await eventually(async () => (await focusPlace(driver)) === '0,0');
    await typeKeys(driver, 'a|b');
    await pressKeys(driver, Enter);
    await typeKeys(driver, 'c');
    await pressKeys(driver, Tab);
    await eventually(async () => (await focusPlace(driver)) === '0,1');
    await typeKeys(driver, 'head');
    const path = join(docs, 'picked.md');
    answerDialogs(app.home, path);
    await menu(driver, 'File', 'Save');
    const expected = 'intro\n\n| a\\|b<br>c | head |\n| --- | --- |\n|  |  |';
    await eventually(() => {
      try {
        return readFileSync(path, 'utf8') === expected;
      } catch {
        return false;
      }
    }, 15_000);
    // The cell that was edited shows its text drawn again once it is left.
    const shown = await driver.executeScript(
      `return document.querySelector('${widget} th').innerHTML;`,
      [],
    );
    assert.equal(shown, 'a|b<br>c');
  });

  test('the toolbar inserts rows and columns, aligns selected cells and deletes after confirmation', async () => {
    const { driver } = app;
    const path = join(docs, 'toolbar.md');
    writeFileSync(path, 'before\n\n| h1 | h2 |\n| --- | --- |\n| a | b |\n| c | d |\n\nafter');
    await openFile(app, path);
    await clickCell(driver, 1, 0);
    await waitInPage(
      driver,
      `() => document.querySelector('${widget}.md-table-widget--focused .md-table-toolbar').getBoundingClientRect().width > 0`,
    );
    await toolbarButton(driver, 'menu-toggle');
    await waitInPage(
      driver,
      `() => document.querySelector('${widget} .md-table-toolbar-menu.is-open')`,
    );
    await toolbarButton(driver, 'row-below');
    await waitForEditorText(
      driver,
      'before\n\n| h1 | h2 |\n| --- | --- |\n| a | b |\n|  |  |\n| c | d |\n\nafter',
    );
    await eventually(async () => (await focusPlace(driver)) === '2,0');
    const menuOpen = await driver.executeScript(
      `return document.querySelector('.md-table-toolbar-menu.is-open') !== null;`,
      [],
    );
    assert.equal(menuOpen, false, 'an action closes the menu');
    await toolbarButton(driver, 'menu-toggle');
    await toolbarButton(driver, 'col-right');
    await waitForEditorText(
      driver,
      'before\n\n| h1 |  | h2 |\n| --- | --- | --- |\n| a |  | b |\n|  |  |  |\n| c |  | d |\n\nafter',
    );
    await eventually(async () => (await focusPlace(driver)) === '2,1');
    await toolbarButton(driver, 'menu-toggle');
    await toolbarButton(driver, 'col-delete');
    await toolbarButton(driver, 'menu-toggle');
    await toolbarButton(driver, 'row-delete');
    await waitForEditorText(
      driver,
      'before\n\n| h1 | h2 |\n| --- | --- |\n| a | b |\n| c | d |\n\nafter',
    );
    // Alignment of selected cells: each carries its own marker.
    await dragCells(driver, [1, 1], [2, 1]);
    await waitInPage(
      driver,
      `() => document.querySelectorAll('${widget} .md-table-cell-selected').length === 2`,
    );
    await toolbarButton(driver, 'align-right');
    await waitForEditorText(
      driver,
      'before\n\n| h1 | h2 |\n| --- | --- |\n| a | <!--vorlane-align:right-->b |\n| c | <!--vorlane-align:right-->d |\n\nafter',
    );
    const aligns = await driver.executeScript(
      `return [...document.querySelectorAll('${widget} td')].map((cell) => cell.style.textAlign);`,
      [],
    );
    assert.deepEqual(aligns, ['left', 'right', 'left', 'right']);
    // No selection: every column's delimiter changes; the markers stay.
    await clickCell(driver, 0, 0);
    await toolbarButton(driver, 'align-center');
    await waitForEditorText(
      driver,
      'before\n\n| h1 | h2 |\n| :---: | :---: |\n| a | <!--vorlane-align:right-->b |\n| c | <!--vorlane-align:right-->d |\n\nafter',
    );
    // Delete: a refusal keeps the table, a confirmation removes it.
    await toolbarButton(driver, 'delete');
    await clickWhenShown(
      driver,
      `return document.querySelector('.modal-backdrop .btn-secondary');`,
    );
    await waitInPage(driver, `() => !document.querySelector('.modal-backdrop')`);
    assert.match(await editorText(driver), /\| h1 \| h2 \|/);
    await clickCell(driver, 0, 0);
    await toolbarButton(driver, 'delete');
    const message = await waitInPage(
      driver,
      `() => document.querySelector('.modal-backdrop .modal-text')?.textContent`,
    );
    assert.equal(message, 'Delete this entire table?');
    await clickWhenShown(driver, `return document.querySelector('.modal-backdrop .btn-primary');`);
    await waitForEditorText(driver, 'before\n\n\nafter');
  });

  // The focused cell (row, column; the header is row 0), the Edit Table
  // entry, and the table after it: the menu acts on that cell, as the
  // table's own toolbar does, never on the editor's caret above the table.
  const menuCases = [
    [1, 1, 'Delete row', '| h1 | h2 | h3 |\n| --- | --- | --- |\n| b1 | b2 | b3 |'],
    [
      2,
      0,
      'Insert row above',
      '| h1 | h2 | h3 |\n| --- | --- | --- |\n| a1 | a2 | a3 |\n|  |  |  |\n| b1 | b2 | b3 |',
    ],
    [
      1,
      1,
      'Align right',
      '| h1 | h2 | h3 |\n| --- | ---: | --- |\n| a1 | a2 | a3 |\n| b1 | b2 | b3 |',
    ],
    [0, 2, 'Delete column', '| h1 | h2 |\n| --- | --- |\n| a1 | a2 |\n| b1 | b2 |'],
  ];
  for (const [row, col, entry, table] of menuCases) {
    test(`Edit Table › ${entry} acts on the focused cell (${row}, ${col})`, async () => {
      const { driver } = app;
      const path = join(docs, `menu-${entry.replace(/ /g, '-')}.md`);
      writeFileSync(
        path,
        'top\n\n| h1 | h2 | h3 |\n| --- | --- | --- |\n| a1 | a2 | a3 |\n| b1 | b2 | b3 |\n',
      );
      await openFile(app, path);
      await clickCell(driver, row, col);
      await editTableMenu(driver, entry);
      await waitForEditorText(driver, `top\n\n${table}\n`);
    });
  }

  // Where the table stands; the toolbar shown for a focused cell covers no
  // text (the lines around the table, the table's own cells) and stays
  // inside the editor's view.
  const toolbarPlaces = [
    [
      'after a line and a blank line',
      'Results table:\n\n| a | b |\n| --- | --- |\n| c | d |\n\nafter',
    ],
    ['at the start of the document', '| a | b |\n| --- | --- |\n| c | d |\n\nafter'],
    ['right under a heading', '# Results\n| a | b |\n| --- | --- |\n| c | d |\n\nafter'],
  ];
  for (const [place, text] of toolbarPlaces) {
    test(`the toolbar of a table ${place} hides no text`, async () => {
      const { driver } = app;
      const path = join(docs, `toolbar-${place.replace(/ /g, '-')}.md`);
      writeFileSync(path, text);
      await openFile(app, path);
      await clickCell(driver, 1, 0);
      const overlaps = await waitInPage(
        driver,
        `() => {
           const toolbar = document.querySelector('${widget} .md-table-toolbar');
           const box = toolbar && toolbar.getBoundingClientRect();
           if (!box || box.height === 0) return null;
           const scroller = document.querySelector('${content}').closest('.cm-scroller').getBoundingClientRect();
           const hit = (r) => r.width > 0 && r.height > 0 && r.left < box.right && r.right > box.left && r.top < box.bottom && r.bottom > box.top;
           const texts = [...document.querySelectorAll('${content} > .cm-line')]
             .filter((line) => line.textContent.trim() !== '')
             .map((line) => line.textContent.trim());
           const covered = [...document.querySelectorAll('${content} > .cm-line')]
             .filter((line) => line.textContent.trim() !== '' && hit(line.getBoundingClientRect()))
             .map((line) => line.textContent.trim());
           const cells = [...document.querySelectorAll('${widget} th, ${widget} td')]
             .filter((cell) => hit(cell.getBoundingClientRect()))
             .map((cell) => cell.textContent);
           const outside = box.top < scroller.top ? ['above the view'] : [];
           return { covered: [...covered, ...cells, ...outside], texts };
         }`,
      );
      assert.deepEqual(overlaps.covered, [], JSON.stringify(overlaps));
    });
  }

  test('Tab, Backspace and ArrowDown at the edges of a table', async () => {
    const { driver } = app;
    const path = join(docs, 'edges.md');
    const text = 'above\n\n| a | b |\n| --- | --- |\n| c | d |\n\n\nbelow';
    writeFileSync(path, text);
    await openFile(app, path);
    // Tab in the last cell goes nowhere; Shift-Tab goes back.
    await clickCell(driver, 1, 1);
    await pressKeys(driver, Tab);
    assert.equal(await focusPlace(driver), '1,1');
    await pressKeys(driver, Shift, Tab);
    await eventually(async () => (await focusPlace(driver)) === '1,0');
    // ArrowDown in the last row leaves after the table, past its line feed.
    await pressKeys(driver, ArrowDown);
    await eventually(async () => (await focusPlace(driver)) === 'editor');
    assert.deepEqual(await caretLineColumn(driver), [6, 0]);
    // Backspace on that empty line removes it and enters the last cell.
    await pressKeys(driver, Backspace);
    await eventually(async () => (await focusPlace(driver)) === '1,1');
    assert.equal(await editorText(driver), 'above\n\n| a | b |\n| --- | --- |\n| c | d |\n\nbelow');
    // Backspace at the start of the first cell leaves before the table.
    await clickCell(driver, 0, 0);
    await pressKeys(driver, '\uE011');
    await pressKeys(driver, Backspace);
    await eventually(async () => (await focusPlace(driver)) === 'editor');
    assert.deepEqual(await caretLineColumn(driver), [2, 0]);
    // Delete at the end of the line above enters the first header cell.
    await pressKeys(driver, '\uE017');
    await eventually(async () => (await focusPlace(driver)) === '0,0');
    // Backspace at the start of a text line below the table enters its last cell.
    await clickWhere(
      driver,
      `return [...document.querySelectorAll('${content} > .cm-line')].find((l) => l.textContent === 'below');`,
    );
    await pressKeys(driver, '\uE011');
    await pressKeys(driver, Backspace);
    await eventually(async () => (await focusPlace(driver)) === '1,1');
    assert.equal(await editorText(driver), 'above\n\n| a | b |\n| --- | --- |\n| c | d |\n\nbelow');
  });

  test('copying a 2 × 2 selection of cells gives tab-separated lines', async () => {
    const { driver } = app;
    const path = join(docs, 'copy.md');
    writeFileSync(path, '| **a** | b | x |\n| --- | --- | --- |\n| c | d | y |\n| z | z | z |\n');
    await openFile(app, path);
    await dragCells(driver, [0, 0], [1, 1]);
    await waitInPage(
      driver,
      `() => document.querySelectorAll('${widget} .md-table-cell-selected').length === 4`,
    );
    await pressKeys(driver, '\uE009', 'c');
    const clipboard = () =>
      execFileSync('xclip', ['-o', '-selection', 'clipboard'], { encoding: 'utf8', timeout: 5000 });
    try {
      await eventually(() => clipboard() === 'a\tb\nc\td');
    } catch (error) {
      const seen = await driver.executeScript(
        `return [document.activeElement?.tagName, document.querySelectorAll('.md-table-cell-selected').length];`,
        [],
      );
      throw new Error(
        `${error.message}; focus and selected cells ${seen}; clipboard ${JSON.stringify(clipboard())}`,
      );
    }
  });

  test('keys that belong to an IME composition never move, leave or empty cells', async () => {
    const { driver } = app;
    const path = join(docs, 'ime.md');
    writeFileSync(path, 'top\n\n| a | b |\n| --- | --- |\n| c | d |\n');
    await openFile(app, path);
    await clickCell(driver, 1, 0);
    const outcome = await driver.executeScript(
      `const cell = document.activeElement;
       cell.dispatchEvent(new CompositionEvent('compositionstart', { bubbles: true, data: '' }));
       const cancelled = [];
       for (const key of ['Tab', 'Backspace', 'ArrowUp', 'ArrowDown', 'Enter', 'Escape']) {
         const event = new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, isComposing: true, keyCode: 229 });
         cell.dispatchEvent(event);
         if (event.defaultPrevented) cancelled.push(key);
       }
       cell.firstChild.nodeValue = 'c中';
       cell.dispatchEvent(new InputEvent('input', { bubbles: true, isComposing: true, data: '中' }));
       cell.dispatchEvent(new CompositionEvent('compositionend', { bubbles: true, data: '中' }));
       return { cancelled, focused: document.activeElement === cell };`,
      [],
    );
    assert.deepEqual(outcome, { cancelled: [], focused: true });
    await waitForEditorText(driver, 'top\n\n| a | b |\n| --- | --- |\n| c中 | d |\n');
  });
  test('Ctrl+Z in a cell leaves it and undoes the word typed there', async () => {
    const { driver } = app;
    const path = join(docs, 'undo.md');
    const text = 'top\n\n| a | b |\n| --- | --- |\n| c | d |\n';
    writeFileSync(path, text);
    await openFile(app, path);
    await clickCell(driver, 1, 1);
    await pressKeys(driver, '\uE010');
    await typeKeys(driver, 'word');
    await waitForEditorText(driver, 'top\n\n| a | b |\n| --- | --- |\n| c | dword |\n');
    await pressKeys(driver, '\uE009', 'z');
    await waitForEditorText(driver, text);
    assert.equal(await focusPlace(driver), 'editor');
  });
});

describe('a table in a read-only document', () => {
  let app;
  const text = 'top\n\n| a | b |\n| --- | --- |\n| c | d |\n';
  before(async () => {
    const home = makeHome();
    const docs = docsFolder(home, { 'locked.md': text });
    app = await startEditor({ home, cwd: docs, args: ['locked.md'], settings: englishSettings() });
    await waitInPage(app.driver, `() => document.querySelector('${widget} td')`, 20_000);
  });
  after(async () => app?.close());

  test('shows no toolbar and takes no typing', async () => {
    const { driver } = app;
    await clickWhere(driver, `return document.querySelector('${widget} td');`);
    await pressKeys(driver, 'x');
    await pressKeys(driver, Backspace);
    await pressKeys(driver, Enter);
    const facts = await driver.executeScript(
      `const root = document.querySelector('${widget}');
       return {
         toolbar: getComputedStyle(root.querySelector('.md-table-toolbar-slot')).display,
         editable: root.querySelector('td').isContentEditable,
         cell: root.querySelector('td').textContent,
       };`,
      [],
    );
    assert.deepEqual(facts, { toolbar: 'none', editable: false, cell: 'c' });
    assert.equal(await editorText(driver), text);
  });
});

/** Takes a screenshot of a table with its toolbar menu open, in the given colour theme. */
async function screenshotTable(colorTheme) {
  const home = makeHome();
  const docs = docsFolder(home);
  const path = join(docs, 'shot.md');
  writeFileSync(
    path,
    '# Tables\n\n| Name | Kind | Size |\n| --- | :---: | ---: |\n| **alpha** | `code` | 12 |\n| beta | [link](https://example.com) | <!--vorlane-align:center-->3 |\n| gamma | two<br>lines | 140 |\n\nText after the table.\n',
  );
  const app = await startEditor({
    home,
    settings: { locale: 'en', appearance: { colorTheme } },
  });
  try {
    await openFile(app, path);
    await clickCell(app.driver, 1, 0);
    await dragCells(app.driver, [1, 1], [2, 2]);
    await toolbarButton(app.driver, 'menu-toggle');
    await waitInPage(
      app.driver,
      `() => document.querySelector('${widget} .md-table-toolbar-menu.is-open')`,
    );
    const selected = await app.driver.executeScript(
      `return [...document.querySelectorAll('${widget} .md-table-cell-selected')].map((c) => c.textContent);`,
      [],
    );
    assert.deepEqual(selected, ['`code`', '12', 'link', '3']);
    const shots = join(root, '..', 'shots', 'tables');
    mkdirSync(shots, { recursive: true });
    // WebDriver's own screenshot stalls while cells are selected by a
    // pointer drag, so the X display is captured instead.
    const window = programWindow(programPid(home)) ?? 'root';
    execFileSync('import', ['-window', window, join(shots, `table-toolbar-${colorTheme}.png`)], {
      timeout: 20_000,
    });
    // And the table itself with the menu closed, the selection still shown.
    await toolbarButton(app.driver, 'menu-toggle');
    await waitInPage(
      app.driver,
      `() => !document.querySelector('${widget} .md-table-toolbar-menu.is-open')`,
    );
    execFileSync('import', ['-window', window, join(shots, `table-selection-${colorTheme}.png`)], {
      timeout: 20_000,
    });
  } finally {
    await app.close();
  }
}

describe('table screenshots', { skip: !process.env.VORLANE_TABLE_SCREENSHOTS }, () => {
  test('light', () => screenshotTable('light'));
  test('dark', () => screenshotTable('dark'));
});

/** Presses each key in turn (a string's characters, or WebDriver key values), `gapMs` apart. */
async function typeSlowly(driver, keys, gapMs) {
  const actions = [];
  for (const key of keys) {
    actions.push({ type: 'keyDown', value: key }, { type: 'keyUp', value: key });
    actions.push({ type: 'pause', duration: gapMs });
  }
  await driver.performActions([{ type: 'key', id: 'keyboard', actions }]);
  await driver.releaseActions();
}

describe('typing cells beside a CPU load', () => {
  let app;
  let docs;
  let stopLoad = () => {};
  before(async () => {
    const home = makeHome();
    docs = docsFolder(home);
    app = await startEditor({ home, settings: englishSettings() });
  });
  after(async () => {
    stopLoad();
    await app?.close();
  });

  // The lists above make each write-back's reparse reach past the edit, the
  // way a thesis chapter does; the cells are typed at about 40 ms a key.
  const lists = Array.from({ length: 10 }, (_, i) => `- item ${i} of a list\n  - nested ${i}`).join(
    '\n',
  );
  const cells = [
    'Method',
    'Accuracy',
    'Time (s)',
    'Baseline',
    '0.91',
    '12.5',
    'Ours',
    '0.95',
    '8.25',
  ];
  const typed =
    '| ' +
    cells.slice(0, 3).join(' | ') +
    ' |\n| --- | --- | --- |\n' +
    '| ' +
    cells.slice(3, 6).join(' | ') +
    ' |\n| ' +
    cells.slice(6).join(' | ') +
    ' |';

  test('every key lands in its cell and the focus stays in the table', async () => {
    const { driver } = app;
    stopLoad = cpuLoad();
    for (let round = 0; round < 8; round++) {
      const path = join(docs, `results-${round}.md`);
      const empty = '|  |  |  |\n| --- | --- | --- |\n|  |  |  |\n|  |  |  |';
      writeFileSync(path, `${lists}\n\nResults table:\n\n${empty}\n`);
      await openFile(app, path);
      await clickCell(driver, 0, 0);
      const keys = [];
      cells.forEach((cell, i) => {
        keys.push(...cell);
        if (i < cells.length - 1) keys.push(Tab);
      });
      await typeSlowly(driver, keys, 40);
      await eventually(async () => (await focusPlace(driver)) === '2,2', 20_000).catch(
        () => undefined,
      );
      const place = await focusPlace(driver);
      if (place !== '2,2') {
        const text = JSON.stringify(await editorText(driver));
        assert.fail(`round ${round}: the focus left the table (${place}); the text: ${text}`);
      }
      await waitForEditorText(driver, `${lists}\n\nResults table:\n\n${typed}\n`, 20_000);
    }
  });
});
