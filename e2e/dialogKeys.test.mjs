// Keys of the small dialogs that open over the editor, on the real program:
// the table-size picker takes the arrows and Enter although the editor
// behind it still has the focus (and has the look the stylesheet gives it),
// the replace shortcut reaches an open find dialog, and Tab walks find and
// replace's fields in order.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { waitInPage } from './harness.mjs';
import {
  editorText,
  englishSettings,
  menu,
  pressKeys,
  startEditor,
  typeAtEnd,
  waitForEditorText,
} from './editorHelpers.mjs';

const Control = '\uE009';
const Enter = '\uE007';
const Escape = '\uE00C';
const ArrowDown = '\uE015';
const ArrowRight = '\uE014';
const Shift = '\uE008';
const Tab = '\uE004';

const pickerLabel = `() => document.querySelector('.table-size-label')?.textContent`;

describe('dialog keys', () => {
  let app;
  before(async () => {
    app = await startEditor({ settings: englishSettings() });
  });
  after(async () => app?.close());

  // Both ways in: the editor's own key and the menu entry (which leaves the
  // focus in the editor too).
  const openers = [
    { name: 'Ctrl+T', open: (driver) => pressKeys(driver, Control, 't') },
    {
      name: 'Paragraph › Insert Table…',
      open: (driver) => menu(driver, 'Paragraph', 'Insert Table…'),
    },
  ];
  for (const { name, open } of openers) {
    test(`the table-size picker opened by ${name} takes the arrows and Enter`, async () => {
      const { driver } = app;
      await menu(driver, 'File', 'New');
      await typeAtEnd(driver, 'intro');
      await open(driver);
      await waitInPage(driver, `() => document.querySelector('.table-size-picker')`);
      // Down with nothing selected selects 1 × 1 and nothing else.
      await pressKeys(driver, ArrowDown);
      await waitInPage(driver, `() => ${pickerLabel}() === '1 × 1 table'`);
      await pressKeys(driver, ArrowDown);
      await pressKeys(driver, ArrowRight);
      await pressKeys(driver, ArrowRight);
      await waitInPage(driver, `() => ${pickerLabel}() === '2 × 3 table'`);
      // The document behind took none of these keys.
      assert.equal(await editorText(driver), 'intro');
      await pressKeys(driver, Enter);
      await waitForEditorText(driver, 'intro\n\n|  |  |  |\n| --- | --- | --- |\n|  |  |  |');
      assert.equal(
        await driver.executeScript(
          `return document.querySelector('.table-size-picker') === null;`,
          [],
        ),
        true,
      );
    });
  }

  test('the table-size picker has its frame, grid and title', async () => {
    const { driver } = app;
    await menu(driver, 'File', 'New');
    await pressKeys(driver, Control, 't');
    await waitInPage(driver, `() => document.querySelector('.table-size-picker')`);
    const looks = await driver.executeScript(
      `const style = (selector) => getComputedStyle(document.querySelector(selector));
       const picker = style('.table-size-picker');
       const grid = style('.table-size-grid');
       const title = style('.table-size-picker-title');
       return {
         padding: picker.padding,
         radius: picker.borderTopLeftRadius,
         shadow: picker.boxShadow,
         gap: grid.gap,
         title: [title.fontSize, title.fontWeight, title.textAlign],
         titleMuted: title.color === style('.table-size-label').color,
       };`,
      [],
    );
    assert.deepEqual(looks, {
      padding: '14px 16px 12px',
      radius: '8px',
      shadow: 'rgba(0, 0, 0, 0.22) 0px 12px 40px 0px',
      gap: '4px',
      title: ['12px', '600', 'center'],
      titleMuted: true,
    });
    await pressKeys(driver, Escape);
    await waitInPage(driver, `() => document.querySelector('.table-size-picker') === null`);
  });

  test('with find open, the replace shortcut shows the replace row', async () => {
    const { driver } = app;
    await menu(driver, 'File', 'New');
    await typeAtEnd(driver, 'alpha beta');
    await pressKeys(driver, Control, 'f');
    await waitInPage(
      driver,
      `() => document.activeElement?.matches('.document-search-modal .global-search-input')`,
    );
    assert.equal(
      await driver.executeScript(
        `return document.querySelector('.document-search-replace') === null;`,
        [],
      ),
      true,
    );
    await pressKeys(driver, Control, 'h');
    await waitInPage(
      driver,
      `() => document.querySelector('.document-search-modal .document-search-replace')`,
    );
    await waitInPage(driver, `() => document.querySelector('.document-search-toggle.active')`);
    await pressKeys(driver, Escape);
    await waitInPage(driver, `() => document.querySelector('.document-search-modal') === null`);
  });

  test('in find and replace, Tab goes from the search field to the replace field', async () => {
    const { driver } = app;
    await menu(driver, 'File', 'New');
    await typeAtEnd(driver, 'alpha beta');
    await pressKeys(driver, Control, 'h');
    const focused = (selector) =>
      `() => document.activeElement?.matches('.document-search-modal ${selector}')`;
    await waitInPage(driver, focused('.global-search-input:not(.document-search-replace)'));
    await pressKeys(driver, Tab);
    await waitInPage(driver, focused('.document-search-replace'));
    await pressKeys(driver, Shift, Tab);
    await waitInPage(driver, focused('.global-search-input:not(.document-search-replace)'));
    await pressKeys(driver, Escape);
    await waitInPage(driver, `() => document.querySelector('.document-search-modal') === null`);
  });
});
