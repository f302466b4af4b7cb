// Texts a person has to read in the sidebar's empty states (no folder open,
// no recent files, a document without headings) stand at 4.5:1 or more
// against their background in every Markdown theme, light and dark: they
// take the secondary text colour, and the faint hint colour is left to
// decoration and placeholders.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { waitInPage } from './harness.mjs';
import { markdownThemeIds, menu, startEditor, typeAtEnd } from './editorHelpers.mjs';
import { menuItem } from './look.mjs';

/**
 * The contrast ratio of each element's text against what lies behind it,
 * by selector ({ selector: ratio }, null for an element not shown). Colours
 * are resolved by a canvas, so any CSS colour form counts; backgrounds are
 * laid over each other from the page's root down to the element.
 */
async function contrasts(driver, selectors) {
  return driver.executeScript(
    `const canvas = document.createElement('canvas');
     canvas.width = canvas.height = 1;
     const context = canvas.getContext('2d', { willReadFrequently: true });
     const rgba = (colour) => {
       context.clearRect(0, 0, 1, 1);
       context.fillStyle = '#000';
       context.fillStyle = colour;
       context.fillRect(0, 0, 1, 1);
       const [r, g, b, a] = context.getImageData(0, 0, 1, 1).data;
       return [r, g, b, a / 255];
     };
     const over = (top, below) => {
       const [r, g, b, a] = top;
       return [0, 1, 2].map((i) => [r, g, b][i] * a + below[i] * (1 - a));
     };
     const luminance = (rgb) => {
       const [r, g, b] = rgb.map((v) => {
         const c = v / 255;
         return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
       });
       return 0.2126 * r + 0.7152 * g + 0.0722 * b;
     };
     const result = {};
     for (const selector of arguments[0]) {
       const element = [...document.querySelectorAll(selector)].find((e) => e.getClientRects().length > 0);
       if (!element) { result[selector] = null; continue; }
       const chain = [];
       for (let e = element; e; e = e.parentElement) chain.unshift(e);
       let behind = [255, 255, 255];
       for (const e of chain) behind = over(rgba(getComputedStyle(e).backgroundColor), behind);
       const text = over(rgba(getComputedStyle(element).color), behind);
       const [hi, lo] = [luminance(text), luminance(behind)].sort((x, y) => y - x);
       result[selector] = Math.round(((hi + 0.05) / (lo + 0.05)) * 100) / 100;
     }
     return result;`,
    [selectors],
  );
}

// Each empty state with the sidebar tab that shows it.
const emptyStates = [
  { tab: 'sidebar-files', selector: '.sidebar-empty p', name: 'no folder open' },
  { tab: 'sidebar-recent', selector: '.sidebar-empty', name: 'no recent files' },
  { tab: 'sidebar-outline', selector: '.outline-empty', name: 'no headings' },
];

for (const colorTheme of ['light', 'dark']) {
  describe(`the sidebar's empty states, ${colorTheme}`, () => {
    let app;
    before(async () => {
      app = await startEditor({
        settings: {
          locale: 'en',
          appearance: { colorTheme, markdownTheme: 'github' },
          preferences: { sidebarVisible: 'true', defaultSidebarTab: 'files' },
        },
      });
      // A document without headings, for the outline's empty state.
      await menu(app.driver, 'File', 'New');
      await typeAtEnd(app.driver, 'plain text');
    });
    after(async () => app?.close());

    test('read at 4.5:1 or more in every Markdown theme', async () => {
      const { driver } = app;
      const low = [];
      for (const theme of markdownThemeIds) {
        await menuItem(driver, `theme:${theme}`);
        await waitInPage(driver, `() => document.documentElement.dataset.mdTheme === '${theme}'`);
        for (const { tab, selector, name } of emptyStates) {
          await menuItem(driver, tab);
          await waitInPage(
            driver,
            `() => [...document.querySelectorAll('${selector}')].some((e) => e.getClientRects().length > 0)`,
          );
          const ratio = (await contrasts(driver, [selector]))[selector];
          if (!(ratio >= 4.5)) low.push(`${theme} ${colorTheme}, ${name}: ${ratio}:1`);
        }
      }
      assert.deepEqual(low, []);
    });
  });
}
