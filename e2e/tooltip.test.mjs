// The page's native tooltips (an element's title, shown by GTK) on the real
// program: one that shows while the window is maximized through its button
// does not stay on screen afterwards, and none shows over a context menu
// opened on an element with a title, nor over the menu a table's rows and
// columns button opened, while titles show again afterwards; an element's
// tooltip stays while the pointer moves within the element.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { makeHome, waitInPage } from './harness.mjs';
import {
  answerDialogs,
  docsFolder,
  englishSettings,
  menu,
  pressKeys,
  openDocument,
  eventually,
  clickWhere,
  clickWhenShown,
  programPid,
  programWindow,
  startEditor,
  windowState,
} from './editorHelpers.mjs';

/** The program's tooltip windows that are on screen now. */
function tooltipsOnScreen() {
  const tree = execFileSync('xwininfo', ['-root', '-children'], { encoding: 'utf8' });
  const ids = [...tree.matchAll(/^\s+(0x[0-9a-f]+)/gm)].map((match) => match[1]);
  return ids.filter((id) => {
    try {
      // A window that closed since the listing fails the query ("BadWindow"):
      // that is no tooltip on screen, and its message would only mislead.
      const quiet = { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] };
      const type = execFileSync('xprop', ['-id', id, '_NET_WM_WINDOW_TYPE'], quiet);
      if (!type.includes('_NET_WM_WINDOW_TYPE_TOOLTIP')) return false;
      const info = execFileSync('xwininfo', ['-id', id], quiet);
      return info.includes('Map State: IsViewable');
    } catch {
      return false; // the window went away meanwhile
    }
  });
}

describe('the maximize button', () => {
  let app;
  let window;

  before(async () => {
    app = await startEditor({ settings: englishSettings() });
    window = await eventually(() => programWindow(programPid(app.home)));
  });
  after(async () => app?.close());

  test('leaves no "Maximize" tooltip behind', async () => {
    // Resting on the button shows its title as a native tooltip. GTK puts
    // it at the X pointer, which rests inside the window in the middle of
    // the screen while WebDriver's pointer moves in the page only.
    const button = await app.driver.executeScript(
      `return document.querySelector('.wc-maximize');`,
      [],
    );
    await app.driver.performActions([
      {
        type: 'pointer',
        id: 'mouse',
        parameters: { pointerType: 'mouse' },
        actions: [{ type: 'pointerMove', origin: button, x: 0, y: 0 }],
      },
    ]);
    await eventually(() => tooltipsOnScreen().length > 0);

    await clickWhere(app.driver, `return document.querySelector('.wc-maximize');`);
    await eventually(() => windowState(window).includes('_NET_WM_STATE_MAXIMIZED_VERT'));
    await eventually(() => tooltipsOnScreen().length === 0);
  });
});

function xdotool(...args) {
  return execFileSync('xdotool', args.map(String), { encoding: 'utf8' });
}

/** Where the window's page starts on the screen (the window has no frame). */
function pageOrigin(windowId) {
  const text = xdotool('getwindowgeometry', '--shell', Number.parseInt(windowId, 16));
  const value = (name) => Number(new RegExp(`${name}=(\\d+)`).exec(text)[1]);
  return { x: value('X'), y: value('Y') };
}

/** Watches for `ms` and answers whether a tooltip showed meanwhile. */
async function tooltipShowsWithin(ms) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    if (tooltipsOnScreen().length > 0) return true;
    await new Promise((r) => setTimeout(r, 50));
  }
  return false;
}

describe('a context menu opened on an element with a title', () => {
  let app;
  let origin;
  before(async () => {
    const home = makeHome();
    const docs = docsFolder(home, { 'a.md': 'hello\n' });
    app = await startEditor({
      home,
      settings: englishSettings({ sidebarVisible: true, defaultSidebarTab: 'files' }),
    });
    answerDialogs(home, [docs]);
    await menu(app.driver, 'File', 'Open Folder…');
    await openDocument(app, join(docs, 'a.md'), 'hello\n');
    origin = pageOrigin(await eventually(() => programWindow(programPid(app.home))));
  });
  after(async () => app?.close());

  // The element (its title is a path). The X pointer stands for a person's
  // mouse: right-clicked on the element, the menu opens at the pointer, and
  // the pointer then comes to rest on the part of the element left of the
  // menu, where the element's tooltip would cover the menu.
  const targets = [
    ['a tab', '.document-tab.is-active [role=tab]'],
    ['the tree root', '.tree-root'],
  ];
  for (const [name, selector] of targets) {
    test(`no tooltip over the menu of ${name}; its tooltip shows again after`, async () => {
      const { driver } = app;
      const box = await eventually(() =>
        driver.executeScript(
          `const e = document.querySelector(${JSON.stringify(selector)}); if (!e) return null;
           const r = e.getBoundingClientRect(); return { x: r.x, y: r.y, height: r.height };`,
          [],
        ),
      );
      const move = (x, y) =>
        xdotool('mousemove', origin.x + Math.round(x), origin.y + Math.round(y));
      const middle = box.y + box.height / 2;
      const hovered = `() => document.querySelector(${JSON.stringify(selector)}).matches(':hover')`;

      // How long this element's tooltip takes to show here.
      move(box.x + 30, middle + 200);
      await eventually(() => tooltipsOnScreen().length === 0);
      const started = Date.now();
      move(box.x + 60, middle);
      await eventually(() => tooltipsOnScreen().length > 0);
      const showDelay = Date.now() - started;

      xdotool('click', 3);
      await waitInPage(driver, `() => !!document.querySelector('.context-menu')`);
      move(box.x + 45, middle - 1);
      move(box.x + 40, middle);
      await waitInPage(driver, hovered);
      assert.equal(await tooltipShowsWithin(3 * showDelay + 1000), false);
      assert.ok(
        await driver.executeScript(`return !!document.querySelector('.context-menu');`, []),
      );

      await pressKeys(driver, '\uE00C');
      await waitInPage(driver, `() => !document.querySelector('.context-menu')`);
      move(box.x + 8, middle);
      await eventually(() => tooltipsOnScreen().length > 0);
    });

    // The title belongs to the whole element: a pointer that jumps in one
    // step from the element's text onto another part of it (the tree
    // root's arrow, the tab's edge) keeps the tooltip.
    test(`the tooltip of ${name} stays when the pointer jumps onto another part of it`, async () => {
      const { driver } = app;
      const box = await driver.executeScript(
        `const r = document.querySelector(${JSON.stringify(selector)}).getBoundingClientRect();
         return { x: r.x, y: r.y, height: r.height };`,
        [],
      );
      const middle = box.y + box.height / 2;
      const at = (x) => ({ x: Math.round(box.x + x), y: Math.round(middle) });
      const move = ({ x, y }) => xdotool('mousemove', origin.x + x, origin.y + y);
      await driver.executeScript(
        `window.__pointerSeen = null;
         document.addEventListener('mousemove', (e) => (window.__pointerSeen = [e.clientX, e.clientY]));`,
        [],
      );

      // From outside the element onto its text, where its tooltip shows.
      move({ x: at(40).x, y: at(40).y + 200 });
      await eventually(() => tooltipsOnScreen().length === 0);
      move(at(40));
      await eventually(() => tooltipsOnScreen().length > 0);
      const jump = at(8);
      move(jump);
      // Once the page has seen the pointer there, the window has handled
      // the move, tooltip included.
      await waitInPage(
        driver,
        `() => { const p = window.__pointerSeen;
                 return !!p && Math.abs(p[0] - ${jump.x}) <= 1 && Math.abs(p[1] - ${jump.y}) <= 1; }`,
      );
      await eventually(() => tooltipsOnScreen().length > 0);
    });
  }
});

describe("the menu of a table's rows and columns button", () => {
  let app;
  let origin;
  before(async () => {
    const home = makeHome();
    const docs = docsFolder(home, { 't.md': 'intro\n\n| a | b |\n| --- | --- |\n| c | d |\n' });
    app = await startEditor({ home, settings: englishSettings() });
    await openDocument(app, join(docs, 't.md'), 'intro\n\n| a | b |\n| --- | --- |\n| c | d |\n');
    origin = pageOrigin(await eventually(() => programWindow(programPid(app.home))));
  });
  after(async () => app?.close());

  test("shows no tooltip over the menu; the button's tooltip shows again after", async () => {
    const { driver } = app;
    // The table is drawn a moment after the text has arrived.
    await clickWhenShown(driver, `return document.querySelector('.md-table-widget td');`);
    const toggle = `document.querySelector('.md-table-widget [data-action="menu-toggle"]')`;
    const box = await eventually(() =>
      driver.executeScript(
        `const e = ${toggle}; if (!e) return null; const r = e.getBoundingClientRect();
         return r.width > 0 ? { x: r.x + r.width / 2, y: r.y + r.height / 2 } : null;`,
        [],
      ),
    );
    const move = (x, y) => xdotool('mousemove', origin.x + Math.round(x), origin.y + Math.round(y));

    // How long the button's tooltip takes to show here.
    move(box.x, box.y + 300);
    await eventually(() => tooltipsOnScreen().length === 0);
    const started = Date.now();
    move(box.x, box.y);
    await eventually(() => tooltipsOnScreen().length > 0);
    const showDelay = Date.now() - started;

    // Away and back, so the tooltip shown is gone, then the press opens the menu.
    move(box.x, box.y + 300);
    await eventually(() => tooltipsOnScreen().length === 0);
    move(box.x, box.y);
    xdotool('click', 1);
    await waitInPage(driver, `() => !!document.querySelector('.md-table-toolbar-menu.is-open')`);
    move(box.x + 1, box.y);
    assert.equal(await tooltipShowsWithin(3 * showDelay + 1000), false);

    xdotool('click', 1);
    await waitInPage(driver, `() => !document.querySelector('.md-table-toolbar-menu.is-open')`);
    move(box.x, box.y + 300);
    await eventually(() => tooltipsOnScreen().length === 0);
    move(box.x, box.y);
    await eventually(() => tooltipsOnScreen().length > 0);
  });
});
