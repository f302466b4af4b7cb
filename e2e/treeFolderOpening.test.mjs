// Opening a large folder in the workspace tree on the real program: the
// tree shows the head of the folder's listing first and takes the whole
// listing right after. The rows first shown must stay where they are (the
// same elements, never drawn again from nothing), and the folder must then
// scroll down to its last row.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { makeHome, waitInPage } from './harness.mjs';
import { answerDialogs, englishSettings, menu, startEditor } from './editorHelpers.mjs';

const files = 600;
const fileName = (i) => `file-${String(i).padStart(3, '0')}.md`;

/** The script of a predicate: the tree's scrolling panel, as `scroller`, is found first. */
const inScroller = (body) =>
  `() => {
     let scroller = document.querySelector('.tree');
     while (scroller && !/auto|scroll/.test(getComputedStyle(scroller).overflowY)) scroller = scroller.parentElement;
     ${body}
   }`;

/** Whether the row named `name` is drawn inside the scrolling panel. */
const rowInView = (name) =>
  `const row = [...document.querySelectorAll('.tree-row')].find((r) => r.querySelector('.tree-name')?.textContent === ${JSON.stringify(name)});
   if (!row) return false;
   const box = row.getBoundingClientRect();
   const view = scroller.getBoundingClientRect();
   return box.top >= view.top - 1 && box.bottom <= view.bottom + 1;`;

describe('a folder of hundreds of files opened in the tree', () => {
  let app;
  before(async () => {
    const home = makeHome();
    const root = join(home.home, 'Workspace');
    mkdirSync(join(root, 'Big'), { recursive: true });
    writeFileSync(join(root, 'readme.md'), '');
    for (let i = 0; i < files; i++) writeFileSync(join(root, 'Big', fileName(i)), '');
    app = await startEditor({
      home,
      settings: englishSettings({ sidebarVisible: true, defaultSidebarTab: 'files' }),
    });
    answerDialogs(home, [root]);
    await menu(app.driver, 'File', 'Open Folder…');
    await waitInPage(
      app.driver,
      `() => [...document.querySelectorAll('.tree-name')].some((n) => n.textContent === 'Big')`,
      15_000,
    );
  });
  after(async () => app?.close());

  test('shows its first rows, keeps them while the rest arrives, then scrolls to its last row', async () => {
    const { driver } = app;
    // Every row element taken out of the tree from the click on is noted.
    await driver.executeScript(
      `window.__removedRows = [];
       new MutationObserver((changes) => {
         for (const change of changes)
           for (const node of change.removedNodes)
             if (node.classList?.contains('tree-row'))
               window.__removedRows.push(node.querySelector('.tree-name')?.textContent);
       }).observe(document.querySelector('.tree'), { childList: true });
       [...document.querySelectorAll('.tree-row')]
         .find((r) => r.querySelector('.tree-name')?.textContent === 'Big')
         .querySelector('.tree-chevron').click();`,
      [],
    );
    await waitInPage(driver, inScroller(rowInView(fileName(0))), 15_000);
    const firstScreen = await driver.executeScript(
      `return (${inScroller(`
         const view = scroller.getBoundingClientRect();
         return [...document.querySelectorAll('.tree-row')]
           .filter((row) => { const box = row.getBoundingClientRect(); return box.bottom > view.top && box.top < view.bottom; })
           .map((row) => row.querySelector('.tree-name').textContent);`)})();`,
      [],
    );
    assert.deepEqual(firstScreen.slice(0, 4), ['Workspace', 'Big', fileName(0), fileName(1)]);
    // The whole listing in: the panel is as long as all the rows.
    await waitInPage(
      driver,
      inScroller(
        `return scroller.scrollHeight >= ${files + 3} * document.querySelector('.tree-row').offsetHeight;`,
      ),
      15_000,
    );
    // None of the rows on screen was taken out and drawn again meanwhile.
    const removed = await driver.executeScript(`return window.__removedRows;`, []);
    assert.deepEqual(
      firstScreen.filter((name) => removed.includes(name)),
      [],
    );
    // It scrolls down to the folder's last file, and the root's own file after it.
    await waitInPage(
      driver,
      inScroller(`scroller.scrollTop = scroller.scrollHeight; ${rowInView('readme.md')}`),
      15_000,
    );
    await waitInPage(driver, inScroller(rowInView(fileName(files - 1))));
  });
});
