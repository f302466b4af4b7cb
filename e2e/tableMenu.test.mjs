// A table's rows-and-columns menu near the editor's bottom edge: it opens
// where all of it is shown, so its last entry can be pressed, and still
// hangs below its toggle where there is room; the toolbar follows a change
// of the interface language.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { makeHome, waitInPage } from './harness.mjs';
import {
  activeContent,
  clickWhenShown,
  clickWhere,
  docsFolder,
  englishSettings,
  openDocument,
  pressKeys,
  startEditor,
  waitForEditorText,
} from './editorHelpers.mjs';

const content = activeContent;
const widget = `${content} .md-table-widget`;
const filler = Array.from({ length: 60 }, (_, i) => `Line ${i + 1} of the text around the table.`);
const table = '| h1 | h2 |\n| --- | --- |\n| a | b |\n| c | d |';
const text = [...filler, '', table, '', ...filler].join('\n\n');

/**
 * Scrolls the editor so that the table's toolbar toggle lies `fromBottom`
 * pixels above the editor's visible bottom edge (or below its top edge,
 * when negative), and answers the toggle's box.
 */
async function placeToggle(driver, fromBottom) {
  await driver.executeScript(
    `const toggle = document.querySelector('${widget} [data-action="menu-toggle"]');
     const scroller = toggle.closest('.cm-scroller');
     const box = scroller.getBoundingClientRect();
     const bottom = Math.min(box.bottom, innerHeight);
     const at = toggle.getBoundingClientRect();
     const wanted = arguments[0] >= 0 ? bottom - arguments[0] - at.height : box.top - arguments[0];
     scroller.scrollTop += at.top - wanted;
     return 0;`,
    [fromBottom],
  );
}

/** The open menu's box, the editor's visible span, and whether each entry is the element at its centre. */
async function openMenuGeometry(driver) {
  return waitInPage(
    driver,
    `() => {
       const menu = document.querySelector('${widget} .md-table-toolbar-menu.is-open');
       if (!menu) return null;
       const scroller = menu.closest('.cm-scroller').getBoundingClientRect();
       const box = menu.getBoundingClientRect();
       const toggle = document.querySelector('${widget} [data-action="menu-toggle"]').getBoundingClientRect();
       const reachable = [...menu.querySelectorAll('[data-action]')].map((item) => {
         const r = item.getBoundingClientRect();
         return document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2) === item;
       });
       return { top: box.top, bottom: box.bottom, toggleTop: toggle.top, toggleBottom: toggle.bottom,
                areaTop: Math.max(0, scroller.top), areaBottom: Math.min(innerHeight, scroller.bottom), reachable };
     }`,
  );
}

describe("a table's menu near the editor's edges", () => {
  let app;
  before(async () => {
    const home = makeHome();
    const path = join(docsFolder(home), 'long.md');
    writeFileSync(path, text);
    app = await startEditor({ home, settings: englishSettings() });
    await openDocument(app, path, text, 20_000);
    // The table is in the middle of the document: scroll there until it is drawn.
    await waitInPage(
      app.driver,
      `() => { const scroller = document.querySelector('${content}').closest('.cm-scroller');
               const cell = document.querySelector('${widget} td');
               if (!cell) scroller.scrollTop = (scroller.scrollHeight - scroller.clientHeight) / 2;
               else cell.scrollIntoView({ block: 'center' });
               return cell !== null; }`,
      20_000,
    );
    await clickWhere(app.driver, `return document.querySelector('${widget} td');`);
    await waitInPage(
      app.driver,
      `() => document.querySelector('${widget}.md-table-widget--focused .md-table-toolbar')?.getBoundingClientRect().width > 0`,
    );
  });
  after(async () => app?.close());

  async function openMenu() {
    await clickWhenShown(
      app.driver,
      `return document.querySelector('${widget} [data-action="menu-toggle"]');`,
    );
    return openMenuGeometry(app.driver);
  }

  async function closeMenu() {
    await clickWhenShown(
      app.driver,
      `return document.querySelector('${widget} [data-action="menu-toggle"]');`,
    );
    await waitInPage(
      app.driver,
      `() => !document.querySelector('${widget} .md-table-toolbar-menu.is-open')`,
    );
  }

  test('with room below, the menu hangs below its toggle', async () => {
    await placeToggle(app.driver, -60);
    const menu = await openMenu();
    assert.ok(menu.top >= menu.toggleBottom, `menu ${menu.top} under toggle ${menu.toggleBottom}`);
    assert.deepEqual(menu.reachable, [true, true, true, true, true, true]);
    await closeMenu();
  });

  test('near the bottom edge, the menu opens upward and every entry can be pressed', async () => {
    await placeToggle(app.driver, 40);
    const menu = await openMenu();
    assert.deepEqual(menu.reachable, [true, true, true, true, true, true]);
    assert.ok(menu.top >= menu.areaTop && menu.bottom <= menu.areaBottom, JSON.stringify(menu));
    assert.ok(menu.bottom <= menu.toggleTop, `menu ${menu.bottom} above toggle ${menu.toggleTop}`);
    // The last entry (delete column) works from there.
    await clickWhenShown(
      app.driver,
      `return document.querySelector('${widget} .md-table-toolbar-menu.is-open [data-action="col-delete"]');`,
    );
    await waitForEditorText(app.driver, text.replace(table, '| h2 |\n| --- |\n| b |\n| d |'));
  });

  // The language is chosen in the settings dialog, which then closes.
  async function chooseLanguage(label, locale) {
    await pressKeys(app.driver, '\uE009', ',');
    await waitInPage(app.driver, `() => document.querySelector('.settings-panel')`);
    await app.driver.executeScript(
      `const select = document.querySelector('.settings-content select[aria-label="' + arguments[0] + '"]');
       const setValue = Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set;
       setValue.call(select, arguments[1]);
       select.dispatchEvent(new Event('change', { bubbles: true }));`,
      [label, locale],
    );
    await pressKeys(app.driver, '\uE00C');
    await waitInPage(app.driver, `() => !document.querySelector('.settings-panel')`);
  }

  /** The toggle's title and the menu's first entry. */
  const toolbarTexts = `() => [
      document.querySelector('${widget} [data-action="menu-toggle"]')?.title,
      document.querySelector('${widget} [data-action="row-below"]')?.textContent,
    ].join('|')`;

  test('the toolbar and its menu take a new interface language, both ways', async () => {
    assert.equal(await waitInPage(app.driver, toolbarTexts), 'Rows / cols|Insert row below');
    await chooseLanguage('Language', 'zh');
    await waitInPage(app.driver, `() => (${toolbarTexts})() === '行/列|下方插入行'`);
    await chooseLanguage('界面语言', 'en');
    await waitInPage(app.driver, `() => (${toolbarTexts})() === 'Rows / cols|Insert row below'`);
  });
});
