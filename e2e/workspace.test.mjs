// The workspace on the real program: a folder opened as a tree (folders
// first, documents only), its expansion kept across a restart, creating,
// renaming and deleting from the tree, cut and paste onto a taken name, a
// file created by another program appearing, the filter, a folder of
// hundreds scrolled, revealed in and filtered, and the recent panel with
// its limit.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { makeHome, scaled, waitInPage } from './harness.mjs';
import {
  answerDialogs,
  clickWhenShown,
  clickWhere,
  cpuLoad,
  dialogButton,
  editorText,
  englishSettings,
  menu,
  openFromMenu,
  pressKeys,
  startEditor,
  tabs,
  typeAtEnd,
  waitForEditorText,
  waitForToast,
} from './editorHelpers.mjs';

/** The smallest bytes the asset scheme serves as a PNG image. */
const png = Buffer.from('89504e470d0a1a0a0000000d49484452', 'hex');

/** The paths of the documents with a file in the session backup on disk, or null. */
function backedUpPaths(home) {
  try {
    const file = join(home.env.XDG_CONFIG_HOME, 'com.vorlane.desktop', 'session-v1.json');
    return JSON.parse(readFileSync(file, 'utf8'))
      .tabs.map((tab) => tab.path)
      .filter(Boolean);
  } catch {
    return null;
  }
}

/** Retries an assertion block until it passes or the deadline ends (then its last failure is thrown). */
async function settle(check, timeoutMs = 10_000) {
  const deadline = Date.now() + scaled(timeoutMs);
  for (;;) {
    try {
      return await check();
    } catch (error) {
      if (Date.now() > deadline) throw error;
    }
    await new Promise((r) => setTimeout(r, 100));
  }
}

/** The tree rows as "depth name" (root: "0 NAME"). */
function treeRows(driver) {
  return driver.executeScript(
    `return [...document.querySelectorAll('.tree-row')].map((row) => {
       const input = row.querySelector('.tree-inline-input');
       const depth = Math.round((parseFloat(row.style.paddingLeft) - 4) / 12);
       return depth + ' ' + (input ? '[' + input.value + ']' : row.querySelector('.tree-name').textContent);
     });`,
    [],
  );
}

async function waitForRows(driver, expected) {
  await settle(async () => {
    const rows = await treeRows(driver);
    assert.deepEqual(rows, expected);
  }, 15_000);
}

/** Right-clicks a tree row by its name and picks a context-menu entry. */
async function treeMenu(driver, name, entry) {
  await driver.executeScript(
    `const row = [...document.querySelectorAll('.tree-row')]
       .find((r) => r.querySelector('.tree-name')?.textContent === arguments[0]);
     const box = row.getBoundingClientRect();
     row.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, clientX: box.left + 20, clientY: box.top + 8 }));`,
    [name],
  );
  await clickWhenShown(
    driver,
    `return [...document.querySelectorAll('.context-menu [role=menuitem]')]
       .find((item) => item.querySelector('.context-menu-item-label').textContent === arguments[0] && !item.disabled);`,
    [entry],
  );
}

async function clickRow(driver, name) {
  await clickWhere(
    driver,
    `return [...document.querySelectorAll('.tree-row')]
       .find((r) => r.querySelector('.tree-name')?.textContent === arguments[0]);`,
    [name],
  );
}

/** Types into the focused inline name input (over its selected stem) and presses Enter. */
async function typeInlineName(driver, name) {
  await waitInPage(driver, `() => document.activeElement?.classList.contains('tree-inline-input')`);
  const input = Object.values(await driver.executeScript('return document.activeElement;', []))[0];
  await driver.elementSendKeys(input, name + '\uE007');
}

describe('a workspace folder', () => {
  let app;
  let home;
  let notes;
  before(async () => {
    home = makeHome();
    notes = join(home.home, 'Notes');
    mkdirSync(join(notes, 'sub', 'deep'), { recursive: true });
    mkdirSync(join(notes, '.hidden'), { recursive: true });
    mkdirSync(join(notes, '.vorlane-assets'), { recursive: true });
    writeFileSync(join(notes, 'a.md'), '# A\n');
    writeFileSync(join(notes, 'b.txt'), 'plain\n');
    writeFileSync(join(notes, 'c.png'), 'x');
    writeFileSync(join(notes, 'sub', 'inner.md'), 'inner\n');
    writeFileSync(join(notes, 'sub', 'deep', 'needle-file.md'), 'deep\n');
    mkdirSync(join(home.home, 'Other'), { recursive: true });
    writeFileSync(join(home.home, 'Other', 'a.md'), 'other a\n');
    app = await startEditor({
      home,
      settings: englishSettings({ sidebarVisible: true, defaultSidebarTab: 'files' }),
    });
    answerDialogs(home, [notes]);
    await menu(app.driver, 'File', 'Open Folder…');
  });
  after(async () => app?.close());

  test('shows folders first and only .md, .markdown and .txt files', async () => {
    await waitForRows(app.driver, ['0 Notes', '1 .hidden', '1 sub', '1 a.md', '1 b.txt']);
  });

  test('creates a file inline and opens it', async () => {
    await treeMenu(app.driver, 'Notes', 'New File');
    await typeInlineName(app.driver, 'fresh');
    await settle(async () => {
      const open = await tabs(app.driver);
      assert.ok(open.some((tab) => tab.path === join(notes, 'fresh.md')));
    });
  });

  // The row and its menu entry; a whole name that exists; its error; a free
  // name then typed; the row that then shows.
  const refusedNames = [
    ['Notes', 'New File', 'a.md', 'The file already exists', 'again.md', '1 again.md'],
    ['Notes', 'New Folder', 'sub', 'The folder already exists', 'sub2', '1 sub2'],
    ['b.txt', 'Rename', 'a.md', 'already exists', 'c.txt', '1 c.txt'],
  ];
  for (const [target, entry, taken, error, free, row] of refusedNames) {
    test(`${entry} with a name that exists keeps the field with the name and says why`, async () => {
      const selectAll = '\uE009a\uE009';
      await treeMenu(app.driver, target, entry);
      await typeInlineName(app.driver, selectAll + taken);
      await waitForToast(app.driver, error);
      await waitInPage(
        app.driver,
        `() => { const input = document.querySelector('.tree-inline-input');
                 return input && input.value === ${JSON.stringify(taken)} && document.activeElement === input; }`,
      );
      await typeInlineName(app.driver, selectAll + free);
      await settle(async () => {
        const rows = await treeRows(app.driver);
        assert.ok(rows.includes(row) && !rows.some((r) => r.includes('[')), String(rows));
      }, 15_000);
    });
  }

  test('renaming a folder holding an open document moves its tab and recent entry', async () => {
    await clickRow(app.driver, 'sub');
    await pressKeys(app.driver, '\uE007'); // Enter expands it
    await waitInPage(
      app.driver,
      `() => [...document.querySelectorAll('.tree-name')].some((n) => n.textContent === 'inner.md')`,
    );
    await clickRow(app.driver, 'inner.md');
    await settle(async () => {
      const open = await tabs(app.driver);
      assert.ok(open.some((tab) => tab.active && tab.path === join(notes, 'sub', 'inner.md')));
    });
    await treeMenu(app.driver, 'sub', 'Rename');
    await typeInlineName(app.driver, 'renamed');
    await settle(async () => {
      const open = await tabs(app.driver);
      assert.ok(open.some((tab) => tab.path === join(notes, 'renamed', 'inner.md')));
    });
    assert.ok(existsSync(join(notes, 'renamed', 'inner.md')));
    await app.driver.executeScript(
      `document.querySelector('.sidebar-tab:nth-child(3)').click();`,
      [],
    );
    await settle(async () => {
      const entries = await app.driver.executeScript(
        `return [...document.querySelectorAll('.recent-item')].map((i) => i.title);`,
        [],
      );
      assert.ok(entries.includes(join(notes, 'renamed', 'inner.md')), String(entries));
      assert.ok(!entries.includes(join(notes, 'sub', 'inner.md')));
    });
    await app.driver.executeScript(
      `document.querySelector('.sidebar-tab:nth-child(1)').click();`,
      [],
    );
  });

  test('a file created by another program appears', async () => {
    writeFileSync(join(notes, 'outside.md'), 'from outside\n');
    await waitInPage(
      app.driver,
      `() => [...document.querySelectorAll('.tree-name')].some((n) => n.textContent === 'outside.md')`,
      15_000,
    );
  });

  test('the filter shows matching documents inside collapsed folders and hides .txt files', async () => {
    await treeMenu(app.driver, 'renamed', 'Rename').catch(() => undefined);
    await pressKeys(app.driver, '\uE00C'); // Escape the rename, if one started
    const filter = Object.values(
      await app.driver.executeScript(`return document.querySelector('.tree-filter-input');`, []),
    )[0];
    await app.driver.elementSendKeys(filter, 'NEEDLE');
    await waitForRows(app.driver, ['0 Notes', '1 renamed', '2 deep', '3 needle-file.md']);
    const marks = await app.driver.executeScript(
      `return [...document.querySelectorAll('.tree-filter-highlight')].map((m) => m.textContent);`,
      [],
    );
    assert.deepEqual(marks, ['needle']);
    await app.driver.elementSendKeys(filter, '\uE009a\uE009\uE003');
    await waitInPage(app.driver, `() => !document.querySelector('.tree-filter-highlight')`);
  });

  test('deleting a dirty open file asks twice, closes its tab and removes its orphaned image', async () => {
    mkdirSync(join(notes, '.vorlane-assets'), { recursive: true });
    writeFileSync(join(notes, '.vorlane-assets', 'pic.png'), png);
    writeFileSync(join(notes, 'doomed.md'), '![](.vorlane-assets/pic.png)\n');
    await waitInPage(
      app.driver,
      `() => [...document.querySelectorAll('.tree-name')].some((n) => n.textContent === 'doomed.md')`,
      15_000,
    );
    await clickRow(app.driver, 'doomed.md');
    await settle(async () => {
      const open = await tabs(app.driver);
      assert.ok(open.some((tab) => tab.active && tab.path === join(notes, 'doomed.md')));
    });
    await typeAtEnd(app.driver, 'more');
    await settle(async () => assert.ok((await tabs(app.driver)).some((t) => t.dirty)));
    await treeMenu(app.driver, 'doomed.md', 'Delete');
    await dialogButton(app.driver, 'OK');
    await waitInPage(
      app.driver,
      `() => /unsaved changes/.test(document.querySelector('.modal')?.textContent ?? '')`,
    );
    await dialogButton(app.driver, 'OK');
    await settle(async () => {
      assert.ok(!existsSync(join(notes, 'doomed.md')));
      assert.ok(!existsSync(join(notes, '.vorlane-assets', 'pic.png')));
      const open = await tabs(app.driver);
      assert.ok(!open.some((tab) => tab.path === join(notes, 'doomed.md')));
    });
  });

  test('the folder and its expansion survive a restart', async () => {
    // The session backup is written a moment after the tabs change (the
    // deleted file's tab closed just before): a close ahead of it would
    // restart on the tabs as they were and ask about the deleted file's
    // unsaved text, holding the start-up.
    await settle(async () => {
      const open = (await tabs(app.driver)).filter((tab) => tab.path !== 'Untitled');
      assert.deepEqual(
        backedUpPaths(home),
        open.map((tab) => tab.path),
      );
    });
    await app.close({ keepHome: true });
    app = await startEditor({ home });
    await settle(async () => {
      const rows = await treeRows(app.driver);
      assert.deepEqual(rows.slice(0, 4), ['0 Notes', '1 .hidden', '1 renamed', '2 deep']);
      assert.ok(rows.includes('2 inner.md'), String(rows));
    }, 20_000);
  });
});

describe('a folder of hundreds of entries', () => {
  // Its listing crosses to the page as a table (a long list of like
  // objects, strings written as what they share with the one before); the
  // page must see the same entries, in order, as for any other folder.
  let app;
  let many;
  const names = [];
  before(async () => {
    const home = makeHome();
    many = join(home.home, 'Many');
    mkdirSync(join(many, 'zeta'), { recursive: true });
    for (let i = 0; i < 300; i++) names.push(`n${String(i).padStart(3, '0')}.md`);
    for (const name of [...names, 'Été.md', 'été 😀.md', 'x.png'])
      writeFileSync(join(many, name), '');
    app = await startEditor({
      home,
      settings: englishSettings({ sidebarVisible: true, defaultSidebarTab: 'files' }),
    });
    answerDialogs(home, [many]);
    await menu(app.driver, 'File', 'Open Folder…');
  });
  after(async () => app?.close());

  test('lists every entry with its path, folders first, and shows the first rows', async () => {
    const expected = ['zeta', ...names, 'x.png', 'été 😀.md', 'Été.md'].map((name) => ({
      name,
      path: join(many, name),
      is_dir: name === 'zeta',
    }));
    const listed = await app.driver.executeAsyncScript(
      `const [path, done] = arguments;
       window.__VORLANE__.invoke('list_dir', { path }).then(done, (error) => done(String(error)));`,
      [many],
    );
    assert.deepEqual(listed, expected);
    await settle(async () => {
      const rows = await treeRows(app.driver);
      assert.deepEqual(rows.slice(0, 4), ['0 Many', '1 zeta', '1 n000.md', '1 n001.md']);
    }, 15_000);
  });

  /** Whether the row of `name` is drawn inside the tree's scrolling panel. */
  const rowInView = (name) =>
    `() => {
       const row = [...document.querySelectorAll('.tree-row')].find((r) => r.querySelector('.tree-name')?.textContent === ${JSON.stringify(name)});
       if (!row) return false;
       let scroller = row.parentElement;
       while (scroller && !/auto|scroll/.test(getComputedStyle(scroller).overflowY)) scroller = scroller.parentElement;
       const box = row.getBoundingClientRect();
       const view = scroller.getBoundingClientRect();
       return box.top >= view.top - 1 && box.bottom <= view.bottom + 1;
     }`;

  test('scrolling shows the last rows; opening a file far down shows its row selected', async () => {
    // The folder's first screen comes from the head of its listing and the
    // rest lands a moment later, growing the panel: scrolled to its end
    // until the last entry is there, as a person scrolls on.
    await waitInPage(
      app.driver,
      `() => {
         let scroller = document.querySelector('.tree');
         while (!/auto|scroll/.test(getComputedStyle(scroller).overflowY)) scroller = scroller.parentElement;
         scroller.scrollTop = scroller.scrollHeight;
         return (${rowInView('Été.md')})();
       }`,
    );
    await waitInPage(app.driver, rowInView('n299.md'));
    await openFromMenu(app, join(many, 'n150.md'));
    await waitInPage(app.driver, rowInView('n150.md'), 15_000);
    await waitInPage(
      app.driver,
      `() => document.querySelector('.tree-row.selected .tree-name')?.textContent === 'n150.md'`,
    );
  });

  test('the filter typed key by key ends on the matches of the whole text, and clears back', async () => {
    const filter = Object.values(
      await app.driver.executeScript(`return document.querySelector('.tree-filter-input');`, []),
    )[0];
    await app.driver.elementSendKeys(filter, 'n29');
    const matching = Array.from({ length: 10 }, (_, i) => `1 n29${i}.md`);
    await waitForRows(app.driver, ['0 Many', ...matching]);
    await app.driver.elementSendKeys(filter, '7');
    await waitForRows(app.driver, ['0 Many', '1 n297.md']);
    await app.driver.elementSendKeys(filter, '\uE003\uE003');
    await waitForRows(app.driver, [
      '0 Many',
      ...Array.from({ length: 100 }, (_, i) => `1 n2${String(i).padStart(2, '0')}.md`),
    ]);
    await app.driver.elementSendKeys(filter, '\uE003\uE003');
    await app.driver.executeScript(
      `let scroller = document.querySelector('.tree');
       while (!/auto|scroll/.test(getComputedStyle(scroller).overflowY)) scroller = scroller.parentElement;
       scroller.scrollTop = 0;`,
      [],
    );
    await settle(async () => {
      const rows = await treeRows(app.driver);
      assert.deepEqual(rows.slice(0, 4), ['0 Many', '1 zeta', '1 n000.md', '1 n001.md']);
    }, 15_000);
  });
});

describe('cut and paste onto a taken name', () => {
  let app;
  let home;
  before(async () => {
    home = makeHome();
    const w = join(home.home, 'W');
    mkdirSync(join(w, 'from', '.vorlane-assets'), { recursive: true });
    mkdirSync(join(w, 'to', '.vorlane-assets'), { recursive: true });
    writeFileSync(join(w, 'from', '.vorlane-assets', 'p.png'), 'new');
    writeFileSync(join(w, 'to', '.vorlane-assets', 'p.png'), 'taken');
    writeFileSync(join(w, 'from', 'a.md'), '![](.vorlane-assets/p.png)\n');
    writeFileSync(join(w, 'to', 'a.md'), 'already here\n');
    app = await startEditor({
      home,
      settings: englishSettings({ sidebarVisible: true, defaultSidebarTab: 'files' }),
    });
    answerDialogs(home, [w]);
    await menu(app.driver, 'File', 'Open Folder…');
    await waitForRows(app.driver, ['0 W', '1 from', '1 to']);
  });
  after(async () => app?.close());

  test('"Rename" leaves "a (1).md" in inline rename, the source gone, the open tab showing the new link', async () => {
    const w = join(home.home, 'W');
    await clickRow(app.driver, 'from');
    await pressKeys(app.driver, '\uE007');
    await clickRow(app.driver, 'to');
    await pressKeys(app.driver, '\uE007');
    await waitForRows(app.driver, ['0 W', '1 from', '2 a.md', '1 to', '2 a.md']);
    await app.driver.executeScript(
      `[...document.querySelectorAll('.tree-row')].filter((r) => r.querySelector('.tree-name')?.textContent === 'a.md')[0].click();`,
      [],
    );
    await settle(async () => {
      const open = await tabs(app.driver);
      assert.ok(open.some((tab) => tab.active && tab.path === join(w, 'from', 'a.md')));
    });
    await treeMenu(app.driver, 'a.md', 'Cut');
    await treeMenu(app.driver, 'to', 'Paste');
    await waitInPage(
      app.driver,
      `() => /File Already Exists/.test(document.querySelector('.modal')?.textContent ?? '')`,
    );
    await dialogButton(app.driver, 'Rename');
    await waitInPage(
      app.driver,
      `() => document.activeElement?.classList.contains('tree-inline-input') && document.activeElement.value === 'a (1).md'`,
    );
    assert.ok(!existsSync(join(w, 'from', 'a.md')));
    assert.ok(existsSync(join(w, 'to', 'a (1).md')));
    await pressKeys(app.driver, '\uE00C');
    await settle(async () => {
      const open = await tabs(app.driver);
      assert.ok(
        open.some((tab) => tab.path === join(w, 'to', 'a (1).md')),
        JSON.stringify(open),
      );
    });
    const text = readFileSync(join(w, 'to', 'a (1).md'), 'utf8');
    assert.match(text, /p%20%281%29\.png|p \(1\)\.png|p%281%29\.png/);
    await settle(async () => {
      const shown = await app.driver.executeScript(
        `return document.querySelector('.document-editor-panel:not(.is-inactive) .cm-content')?.textContent ?? '';`,
        [],
      );
      assert.ok(shown.includes('%28') || shown.includes('(1)'), shown);
    });
  });
});

describe('keys after a click in the tree', () => {
  let app;
  let home;
  let proj;
  const text = '# A\n\nSome text.\n';
  before(async () => {
    home = makeHome();
    proj = join(home.home, 'proj');
    mkdirSync(join(proj, 'sub'), { recursive: true });
    writeFileSync(join(proj, 'sub', 'a.md'), text);
    writeFileSync(join(home.home, 'other.md'), 'other\n');
    app = await startEditor({
      home,
      args: [join(home.home, 'other.md')],
      settings: englishSettings({ sidebarVisible: true, defaultSidebarTab: 'files' }),
    });
    answerDialogs(home, [proj]);
    await menu(app.driver, 'File', 'Open Folder…');
    await waitForRows(app.driver, ['0 proj', '1 sub']);
    await clickRow(app.driver, 'sub');
    await pressKeys(app.driver, '\uE007');
    await waitForRows(app.driver, ['0 proj', '1 sub', '2 a.md']);
    await clickRow(app.driver, 'a.md');
    await settle(async () => {
      const open = await tabs(app.driver);
      assert.ok(open.some((tab) => tab.active && tab.path === join(proj, 'sub', 'a.md')));
    });
    await waitForEditorText(app.driver, text);
  });
  after(async () => app?.close());

  const focusInTree = `() => document.activeElement?.closest('.tree') !== null`;

  /** The opened document is untouched: same text, its tab clean, the file as it was. */
  async function documentUntouched() {
    assert.equal(await editorText(app.driver), text);
    const tab = (await tabs(app.driver)).find((t) => t.path === join(proj, 'sub', 'a.md'));
    assert.equal(tab?.dirty, false);
    assert.equal(readFileSync(join(proj, 'sub', 'a.md'), 'utf8'), text);
  }

  test('the tree keeps the focus once the document is shown', async () => {
    await waitInPage(app.driver, focusInTree);
  });

  // The keys the tree's menu shows; what each leaves in the tree.
  const treeKeys = [
    [
      'Ctrl+X',
      ['\uE009', 'x'],
      `() => document.querySelector('.tree-row.tree-cut')?.textContent === 'a.md'`,
    ],
    [
      'Ctrl+C',
      ['\uE009', 'c'],
      `() => document.querySelector('.tree-row.selected') && !document.querySelector('.tree-row.tree-cut')`,
    ],
  ];
  for (const [name, keys, shown] of treeKeys) {
    test(`${name} acts on the tree and leaves the document as it was`, async () => {
      await pressKeys(app.driver, ...keys);
      await waitInPage(app.driver, shown);
      await documentUntouched();
    });
  }

  test('Delete asks about the file, F2 renames it; neither edits the document', async () => {
    await pressKeys(app.driver, '\uE017'); // Delete
    await waitInPage(
      app.driver,
      `() => /a\\.md/.test(document.querySelector('.modal')?.textContent ?? '')`,
    );
    await dialogButton(app.driver, 'Cancel');
    await documentUntouched();
    await clickRow(app.driver, 'a.md');
    await pressKeys(app.driver, '\uE032'); // F2
    await waitInPage(
      app.driver,
      `() => document.activeElement?.classList.contains('tree-inline-input') && document.activeElement.value === 'a.md'`,
    );
    await pressKeys(app.driver, '\uE00C');
    await waitForRows(app.driver, ['0 proj', '1 sub', '2 a.md']);
    await documentUntouched();
    assert.ok(existsSync(join(proj, 'sub', 'a.md')));
  });
});

describe('moving the open file through the tree', () => {
  let app;
  let home;
  let w;
  let stopLoad = () => {};
  const text = '# Moving\n\n![](.vorlane-assets/p.png)\n';
  before(async () => {
    home = makeHome();
    w = join(home.home, 'W');
    mkdirSync(join(w, 'left'), { recursive: true });
    mkdirSync(join(w, 'left', '.vorlane-assets'), { recursive: true });
    mkdirSync(join(w, 'right'), { recursive: true });
    writeFileSync(join(w, 'left', '.vorlane-assets', 'p.png'), png);
    writeFileSync(join(w, 'left', 'moving.md'), text);
    app = await startEditor({
      home,
      settings: englishSettings({ sidebarVisible: true, defaultSidebarTab: 'files' }),
    });
    answerDialogs(home, [w]);
    await menu(app.driver, 'File', 'Open Folder…');
    await waitForRows(app.driver, ['0 W', '1 left', '1 right']);
    for (const folder of ['left', 'right']) {
      await clickRow(app.driver, folder);
      await pressKeys(app.driver, '\uE007');
    }
    await waitForRows(app.driver, ['0 W', '1 left', '2 moving.md', '1 right']);
    await clickRow(app.driver, 'moving.md');
    await settle(async () => {
      const open = await tabs(app.driver);
      assert.ok(open.some((tab) => tab.active && tab.path === join(w, 'left', 'moving.md')));
    });
    // Every toast from here on, for the test to read.
    await waitForEditorText(app.driver, text);
    await app.driver.executeScript(
      `window.__toasts = [];
       window.addEventListener('vorlane:toast', (e) => window.__toasts.push(e.detail.message));`,
      [],
    );
  });
  after(async () => {
    stopLoad();
    await app?.close();
  });

  test('a move by Cut and Paste never says the file was moved or deleted', async () => {
    // A busy machine stretches each move past the watch's quiet time.
    stopLoad = cpuLoad();
    // Back and forth: the folder watch reports each move while the tab
    // follows it; a check of the old path then must not call the file lost.
    const moves = ['right', 'left', 'right', 'left', 'right', 'left'];
    for (const target of moves) {
      await treeMenu(app.driver, 'moving.md', 'Cut');
      await treeMenu(app.driver, target, 'Paste');
      await settle(async () => {
        const open = await tabs(app.driver);
        assert.ok(
          open.some((tab) => tab.active && tab.path === join(w, target, 'moving.md')),
          JSON.stringify(open),
        );
        assert.ok(existsSync(join(w, target, 'moving.md')));
      }, 15_000);
      const toasts = await app.driver.executeScript('return window.__toasts;', []);
      assert.deepEqual(toasts, [], `after the move into ${target}`);
    }
    stopLoad();
    assert.equal(await editorText(app.driver), text);
  });
});

describe('the recent panel', () => {
  let app;
  let home;
  before(async () => {
    home = makeHome();
    const files = Array.from({ length: 8 }, (_, i) => join(home.home, `r${i}.md`));
    for (const file of files) writeFileSync(file, 'x\n');
    app = await startEditor({
      home,
      settings: {
        ...englishSettings({
          sidebarVisible: true,
          defaultSidebarTab: 'recent',
          recentFilesLimit: 12,
        }),
        workspace: { recentFiles: JSON.stringify(files) },
      },
    });
  });
  after(async () => app?.close());

  test('lists the recent files newest first, opens one, and removes one', async () => {
    const names = await waitInPage(
      app.driver,
      `() => { const n = [...document.querySelectorAll('.recent-name')].map((e) => e.textContent); return n.length > 0 && n; }`,
    );
    assert.deepEqual(names, [
      'r0.md',
      'r1.md',
      'r2.md',
      'r3.md',
      'r4.md',
      'r5.md',
      'r6.md',
      'r7.md',
    ]);
    await clickWhere(
      app.driver,
      `return [...document.querySelectorAll('.recent-item')].find((i) => i.querySelector('.recent-name').textContent === 'r3.md');`,
    );
    await settle(async () => {
      const names2 = await app.driver.executeScript(
        `return [...document.querySelectorAll('.recent-name')].map((e) => e.textContent);`,
        [],
      );
      assert.equal(names2[0], 'r3.md');
    });
    await app.driver.executeScript(`document.querySelectorAll('.recent-remove')[1].click();`, []);
    await settle(async () => {
      const names3 = await app.driver.executeScript(
        `return [...document.querySelectorAll('.recent-name')].map((e) => e.textContent);`,
        [],
      );
      assert.ok(!names3.includes('r0.md'));
    });
  });

  test('a deleted file opened from the list says it is missing and leaves the list', async () => {
    rmSync(join(home.home, 'r5.md'));
    await clickWhere(
      app.driver,
      `return [...document.querySelectorAll('.recent-item')].find((i) => i.querySelector('.recent-name').textContent === 'r5.md');`,
    );
    await waitForToast(app.driver, 'The current file was moved, deleted, or cannot be read');
    await settle(async () => {
      const names = await app.driver.executeScript(
        `return [...document.querySelectorAll('.recent-name')].map((e) => e.textContent);`,
        [],
      );
      assert.ok(names.length > 0 && !names.includes('r5.md'), names.join());
    });
    assert.ok(!(await tabs(app.driver)).some((tab) => tab.name === 'r5.md'));
  });
});
