// The tab bar on the real program when the window changes size: the
// selected tab stays in view when the window is made narrower.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { makeHome, waitInPage } from './harness.mjs';
import {
  docsFolder,
  englishSettings,
  eventually,
  openDocument,
  startEditor,
  tabs,
} from './editorHelpers.mjs';

async function setWindowSize(driver, width, height) {
  await driver.setWindowRect(0, 0, width, height);
  await waitInPage(
    driver,
    `() => window.innerWidth === ${width} && window.innerHeight === ${height}`,
  );
}

/** How far the selected tab lies outside the tab list, in pixels (0 when wholly inside). */
async function selectedTabOutside(driver) {
  return driver.executeScript(
    `const list = document.querySelector('.document-tab-list').getBoundingClientRect();
     const tab = document.querySelector('.document-tab.is-active').getBoundingClientRect();
     return Math.max(0, list.left - tab.left) + Math.max(0, tab.right - list.right);`,
    [],
  );
}

describe('the tab bar in a window made narrower', () => {
  const names = Array.from({ length: 7 }, (_, i) => `a-long-document-name-number-${i + 1}.md`);
  let app;
  before(async () => {
    const home = makeHome();
    const docs = docsFolder(home, Object.fromEntries(names.map((name) => [name, `# ${name}\n`])));
    app = await startEditor({ home, settings: englishSettings() });
    await setWindowSize(app.driver, 1500, 900);
    for (const name of names) await openDocument(app, join(docs, name), `# ${name}\n`, 20_000);
  });
  after(async () => app?.close());

  test('keeps the selected tab in view', async () => {
    const active = (await tabs(app.driver)).find((tab) => tab.active);
    assert.equal(active.name, names.at(-1));
    assert.equal(await selectedTabOutside(app.driver), 0);
    await setWindowSize(app.driver, 800, 600);
    await eventually(async () => (await selectedTabOutside(app.driver)) === 0);
  });
});
