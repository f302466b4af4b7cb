// The Markdown themes' layers on the real page: what each theme does to the
// window and the document in light and dark, read back as computed colours.
// Night is dark whatever the colour theme; vue and minimal keep the window's
// own editor background and text; every other theme recolours the window
// and has a dark variant of its own; with no theme the base palette holds.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { markdownThemeIds, startEditor } from './editorHelpers.mjs';
import { waitInPage } from './harness.mjs';

const themes = markdownThemeIds;

/** Computed colours of the window and the document with `theme` (null: none) in `mode`. */
async function looks(driver, theme, mode) {
  return driver.executeScript(
    `const [theme, mode] = arguments;
     const root = document.documentElement;
     if (theme === null) root.removeAttribute('data-md-theme'); else root.dataset.mdTheme = theme;
     root.dataset.theme = mode;
     const host = document.querySelector('.document-editor-panel:not(.is-inactive) .editor-host');
     const style = (el) => getComputedStyle(el);
     return {
       editorBg: style(host).backgroundColor,
       editorFg: style(host).color,
       accent: style(host).getPropertyValue('--md-accent').trim(),
       titlebarBg: style(document.querySelector('.titlebar')).backgroundColor,
       sidebarBg: style(document.querySelector('.sidebar-shell')).backgroundColor,
       colorScheme: style(root).colorScheme,
     };`,
    [theme, mode],
  );
}

describe('Markdown theme layers', () => {
  let app;
  const seen = {};
  before(async () => {
    app = await startEditor({ settings: { locale: 'en' } });
    // A new document, so an editor is there to read.
    await app.driver.executeScript(
      `window.dispatchEvent(new CustomEvent('vorlane-native-menu', { detail: 'new' }));`,
      [],
    );
    await waitInPage(app.driver, `() => document.querySelector('.editor-host')`);
    for (const theme of [null, ...themes])
      for (const mode of ['light', 'dark'])
        seen[`${theme}/${mode}`] = await looks(app.driver, theme, mode);
  });
  after(async () => app?.close());

  test('without a theme the base palette holds, light and dark', () => {
    assert.equal(seen['null/light'].editorBg, 'rgb(255, 255, 255)');
    assert.equal(seen['null/dark'].editorBg, 'rgb(30, 30, 30)');
    assert.equal(seen['null/light'].colorScheme, 'light');
    assert.equal(seen['null/dark'].colorScheme, 'dark');
  });

  test('night looks the same in light and dark, and is dark in both', () => {
    assert.deepEqual(seen['night/light'], seen['night/dark']);
    assert.equal(seen['night/light'].editorBg, 'rgb(54, 59, 64)');
    assert.equal(seen['night/light'].colorScheme, 'dark');
  });

  // [theme, editor background light, dark, document accent light, dark]
  const recoloured = [
    ['pixyll', 'rgb(255, 255, 255)', 'rgb(30, 32, 36)', '#463f5c', '#a6b8e0'],
    ['github', 'rgb(255, 255, 255)', 'rgb(13, 17, 23)', '#4183c4', '#58a6ff'],
    ['newsprint', 'rgb(243, 242, 238)', 'rgb(32, 30, 28)', '#065588', '#74b0d9'],
    ['whitey', 'rgb(254, 254, 254)', 'rgb(28, 29, 31)', '#2484c1', '#5cb0e5'],
    ['lapis', 'rgb(255, 255, 255)', 'rgb(25, 30, 38)', '#4870ac', '#7aa2f7'],
    ['sepia', 'rgb(250, 246, 238)', 'rgb(34, 30, 26)', '#a84b31', '#d9915b'],
    ['nord', 'rgb(246, 248, 251)', 'rgb(46, 52, 64)', '#5e81ac', '#88c0d0'],
    ['academic', 'rgb(255, 255, 255)', 'rgb(26, 27, 29)', '#1d4e89', '#7aa7dc'],
  ];
  for (const [theme, lightBg, darkBg, lightAccent, darkAccent] of recoloured) {
    test(`${theme} paints its own editor and accent in each mode and recolours the window`, () => {
      const light = seen[`${theme}/light`];
      const dark = seen[`${theme}/dark`];
      assert.deepEqual(
        [light.editorBg, dark.editorBg, light.accent, dark.accent],
        [lightBg, darkBg, lightAccent, darkAccent],
      );
      assert.equal(dark.colorScheme, 'dark');
      assert.notEqual(light.sidebarBg, seen['null/light'].sidebarBg);
      assert.notEqual(dark.sidebarBg, seen['null/dark'].sidebarBg);
    });
  }

  for (const [theme, lightAccent, darkAccent] of [
    ['vue', '#42b883', '#42d392'],
    ['minimal', '#647a76', '#9aacaa'],
  ]) {
    test(`${theme} keeps the window's editor background and text, with its own accent`, () => {
      for (const mode of ['light', 'dark']) {
        const themed = seen[`${theme}/${mode}`];
        const base = seen[`null/${mode}`];
        assert.deepEqual(
          [themed.editorBg, themed.editorFg, themed.titlebarBg, themed.sidebarBg],
          [base.editorBg, base.editorFg, base.titlebarBg, base.sidebarBg],
        );
      }
      assert.deepEqual(
        [seen[`${theme}/light`].accent, seen[`${theme}/dark`].accent],
        [lightAccent, darkAccent],
      );
    });
  }
});
