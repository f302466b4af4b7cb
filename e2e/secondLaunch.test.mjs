// Starting the program again with a file while it runs, as a file manager
// or a terminal does: the second process hands the file to the running
// window and exits, and the file shows there as the active tab, once.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { makeHome, secondLaunch, waitInPage } from './harness.mjs';
import {
  docsFolder,
  englishSettings,
  startEditor,
  tabs,
  waitForEditorText,
} from './editorHelpers.mjs';

describe('a second launch with a file', () => {
  const home = makeHome();
  const docs = docsFolder(home, { 'first.md': '# First\n', 'second.md': '# Second\n' });
  mkdirSync(join(docs, 'sub'));
  writeFileSync(join(docs, 'sub', 'third.md'), '# Third\n');
  let app;
  before(async () => {
    app = await startEditor({
      home,
      cwd: docs,
      args: ['first.md'],
      settings: englishSettings(),
    });
    await waitForEditorText(app.driver, '# First\n');
  });
  after(async () => app?.close());

  // In order: each case starts from the tabs the one before left.
  // [name, arguments, folder started in, file, its text, tabs after]
  const cases = [
    ['an absolute path', [join(docs, 'second.md')], docs, 'second.md', '# Second\n', 2],
    [
      'a path relative to where it started',
      ['third.md'],
      join(docs, 'sub'),
      'sub/third.md',
      '# Third\n',
      3,
    ],
    ['a file already open in a tab', [join(docs, 'first.md')], docs, 'first.md', '# First\n', 3],
    [
      'an open file named from a sub-folder with ..',
      ['../second.md'],
      join(docs, 'sub'),
      'second.md',
      '# Second\n',
      3,
    ],
  ];
  for (const [name, args, cwd, file, text, tabCount] of cases) {
    test(`opens ${name} as the active tab of the running window`, async () => {
      const path = join(docs, file);
      assert.equal(await secondLaunch(app.home, args, cwd), 0);
      await waitInPage(
        app.driver,
        `() => document.querySelector('.document-tab [role=tab][aria-selected=true]')?.title === ${JSON.stringify(path)}`,
      );
      await waitForEditorText(app.driver, text);
      const open = await tabs(app.driver);
      assert.equal(open.length, tabCount, JSON.stringify(open));
      assert.equal(open.filter((tab) => tab.path === path).length, 1);
      assert.equal((await app.driver.getWindowHandles()).length, 1);
    });
  }
});
