// Save As onto a path under /proc or /sys, as the file dialog can give it:
// such places hold no document, and the person is told so (not a conflict
// with another program, nor a bare system text), while the tab stays on
// its own file, unsaved changes and all.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, test } from 'node:test';
import { launch, makeHome } from './harness.mjs';
import {
  answerDialogs,
  docsFolder,
  menu,
  tabs,
  waitForStartup,
  waitForToast,
  writeSettings,
} from './editorHelpers.mjs';

const cases = [
  // A file a process may write, whose size reads as 0 whatever it holds.
  { target: '/proc/self/comm', locale: 'en', reason: 'belongs to the system' },
  { target: '/proc/self/new-document.md', locale: 'en', reason: 'belongs to the system' },
  { target: '/sys/kernel/new-document.md', locale: 'zh', reason: '属于系统' },
];

describe('Save As into the system folders', () => {
  test('says the place holds no document and keeps the tab on its file', async () => {
    for (const { target, locale, reason } of cases) {
      const home = makeHome();
      writeSettings(home, { locale });
      const docs = docsFolder(home, { 'hello.md': 'hello 0\n' });
      const path = join(docs, 'hello.md');
      const app = await launch({ home, args: [path] });
      try {
        await waitForStartup(app.driver);
        answerDialogs(home, target);
        const labels = locale === 'zh' ? ['文件', '另存为…'] : ['File', 'Save As…'];
        await menu(app.driver, ...labels);
        await waitForToast(app.driver, reason, 20_000);
        assert.deepEqual(
          (await tabs(app.driver)).map((tab) => tab.path),
          [path],
          target,
        );
        assert.equal(readFileSync(path, 'utf8'), 'hello 0\n');
      } finally {
        await app.close();
      }
    }
  });
});
