// Shoots every dialog and panel of the program, light and dark, in Chinese
// and English, at 800×600 and 1920×1080, and the sample document in each
// Markdown theme (its top, and its table and formula), into a folder for a
// person to look through:
//
//   make screenshots          (VORLANE_SCREENSHOTS_DIR=DIR to choose the folder;
//                              the default is build/screenshots/)
//
// Starts its own X server, large enough for the largest size. A dialog that
// does not open is reported and the run goes on with the others.
import { mkdirSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { root } from './harness.mjs';
import {
  closeTarget,
  lookTargets,
  menuItem,
  openSample,
  openTarget,
  screenshot,
  scrollDocumentTo,
  settle,
  setViewport,
  startLook,
  useLargeDisplay,
  viewportSizes,
} from './look.mjs';
import { waitInPage } from './harness.mjs';
import { markdownThemeIds } from './editorHelpers.mjs';

const themes = markdownThemeIds;
const folder = resolve(process.env.VORLANE_SCREENSHOTS_DIR ?? join(root, 'build', 'screenshots'));
mkdirSync(folder, { recursive: true });

let shots = 0;
const failures = [];
const pending = new Set();
const pendingNames = new Set();

async function shoot(driver, name) {
  writeFileSync(join(folder, `${name}.png`), await screenshot(driver));
  shots++;
}

/** Everything in one language and colour theme. */
async function shootAll(locale, colorTheme) {
  const app = await startLook({ locale, colorTheme });
  const { driver } = app;
  const prefix = `${locale}-${colorTheme}`;
  try {
    for (const [width, height] of viewportSizes) {
      await setViewport(driver, width, height);
      await waitInPage(driver, `() => document.querySelector('.welcome-panel')`);
      await settle(driver);
      await shoot(driver, `${prefix}-${width}x${height}-welcome`);
    }
    await openSample(app);
    for (const [width, height] of viewportSizes) {
      await setViewport(driver, width, height);
      for (const target of lookTargets) {
        // A dialog the program cannot open yet is tried once per run.
        if (target.todo && pendingNames.has(target.name)) continue;
        try {
          await openTarget(driver, target);
          await shoot(driver, `${prefix}-${width}x${height}-${target.name}`);
        } catch (error) {
          if (target.todo) {
            pending.add(`${target.name}: ${target.todo}`);
            pendingNames.add(target.name);
          } else failures.push(`${prefix} ${width}x${height} ${target.name}: ${error.message}`);
        }
        await closeTarget(driver, target).catch(() => undefined);
      }
    }
    await setViewport(driver, 1920, 1080);
    // The document alone: no pointer over a drawing, no notice left from the rows.
    await driver.performActions([
      {
        type: 'pointer',
        id: 'mouse',
        parameters: { pointerType: 'mouse' },
        actions: [{ type: 'pointerMove', origin: 'viewport', x: 1, y: 1 }],
      },
    ]);
    await driver.releaseActions();
    await waitInPage(driver, `() => !document.querySelector('.toast')`, 30_000);
    for (const theme of themes) {
      await menuItem(driver, `theme:${theme}`);
      await waitInPage(driver, `() => document.documentElement.dataset.mdTheme === '${theme}'`);
      await settle(driver);
      await shoot(driver, `${prefix}-theme-${theme}`);
      await scrollDocumentTo(driver, '| alpha', '.md-table-body td');
      await settle(driver);
      await shoot(driver, `${prefix}-theme-${theme}-table`);
      await scrollDocumentTo(driver, '# Field notes', '.md-heading-1');
    }
  } finally {
    await app.close();
  }
}

const stopDisplay = useLargeDisplay();
try {
  for (const locale of ['zh', 'en'])
    for (const colorTheme of ['light', 'dark']) await shootAll(locale, colorTheme);
} finally {
  stopDisplay();
}
console.log(`${shots} screenshots in ${folder}`);
if (pending.size > 0) console.log(`not available yet:\n  ${[...pending].join('\n  ')}`);
if (failures.length > 0) {
  console.log(`not shot:\n  ${failures.join('\n  ')}`);
  process.exitCode = 1;
}
