// The menubar's submenus in the real window: one opened near the window's
// bottom edge moves up so that all of it stays inside the window.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { waitInPage } from './harness.mjs';
import { clickWhere, englishSettings, startEditor } from './editorHelpers.mjs';

const elementKey = 'element-6066-11e4-a52e-4f735466cecf';

describe('a submenu near the bottom of a 1080 × 720 window', () => {
  let app;
  before(async () => {
    app = await startEditor({ settings: englishSettings() });
  });
  after(async () => app?.close());

  test('Edit Table opens inside the window, its last entry reachable', async () => {
    const size = await waitInPage(
      app.driver,
      `() => window.innerWidth > 0 && { width: window.innerWidth, height: window.innerHeight }`,
    );
    assert.deepEqual(size, { width: 1080, height: 720 });

    await clickWhere(
      app.driver,
      `return [...document.querySelectorAll('.menubar-trigger')].find((b) => b.textContent === 'Paragraph');`,
    );
    const row = await app.driver.executeScript(
      `return [...document.querySelectorAll('.menubar-dropdown .menubar-item--submenu')]
         .find((b) => b.textContent.includes('Edit Table'));`,
      [],
    );
    assert.ok(row, 'the Paragraph menu has an Edit Table entry');
    // Hover the row as a person would: the submenu opens on pointer entry.
    await app.driver.performActions([
      {
        type: 'pointer',
        id: 'mouse',
        parameters: { pointerType: 'mouse' },
        actions: [{ type: 'pointerMove', origin: { [elementKey]: row[elementKey] }, x: 0, y: 0 }],
      },
    ]);
    await app.driver.releaseActions();

    const layout = await waitInPage(
      app.driver,
      `() => {
         const submenu = document.querySelector('.menubar-submenu');
         if (!submenu) return null;
         const box = submenu.getBoundingClientRect();
         const items = submenu.querySelectorAll('.menubar-item');
         const last = items[items.length - 1].getBoundingClientRect();
         const hit = document.elementFromPoint(last.left + last.width / 2, last.top + last.height / 2);
         const row = submenu.closest('.menubar-submenu-row').getBoundingClientRect();
         return { top: box.top, bottom: box.bottom, left: box.left, right: box.right,
                  rowTop: row.top, lastBottom: last.bottom,
                  lastReachable: submenu.contains(hit) };
       }`,
    );
    assert.ok(layout.top >= 0, `submenu top ${layout.top}`);
    assert.ok(layout.bottom <= 720, `submenu bottom ${layout.bottom}`);
    assert.ok(layout.left >= 0 && layout.right <= 1080, `submenu ${layout.left}–${layout.right}`);
    assert.ok(layout.lastBottom <= 720, `last entry ends at ${layout.lastBottom}`);
    assert.equal(layout.lastReachable, true);
    // It had to move: opened level with its row it would have run past the bottom edge.
    assert.ok(
      layout.top < layout.rowTop - 5,
      `submenu top ${layout.top}, row top ${layout.rowTop}`,
    );
  });
});
