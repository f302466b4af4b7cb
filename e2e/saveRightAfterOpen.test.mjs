// A save asked for right after File › Open, while the file's text is still
// on its way: until it arrives the window shows the blank tab of an empty
// window, and that tab must never be written over the file. The open's two
// calls that open the file (its stamp, then its read) are each held for a
// few seconds by strace, and the keys are typed through the X server (not
// WebDriver, which waits for the window) during the first: they reach the
// page between the two, while the read is still held, in either interface
// language.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, test } from 'node:test';
import { promisify } from 'node:util';
import { launch, makeHome, shownDialogs } from './harness.mjs';
import {
  answerDialogs,
  docsFolder,
  menu,
  programHoldingOpens,
  tabs,
  waitForEditorText,
  waitForStartup,
  waitForToast,
  writeSettings,
} from './editorHelpers.mjs';

/**
 * Types `keys` (xdotool's names) into the focused window half a second
 * after the program has answered its open dialog, when the open's first
 * call is held; resolves once they are typed.
 */
async function typeDuringOpen(home, keys) {
  while (!shownDialogs(home).some((dialog) => dialog.kind === 'open')) {
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  await new Promise((resolve) => setTimeout(resolve, 500));
  await promisify(execFile)('xdotool', ['key', '--clearmodifiers', keys]);
}

const cases = [
  { locale: 'zh', file: '文件', open: '打开…', saved: '^已保存$', keys: 'ctrl+s' },
  { locale: 'en', file: 'File', open: 'Open…', saved: '^Saved$', keys: 'ctrl+s' },
  {
    locale: 'zh',
    file: '文件',
    open: '打开…',
    saved: '^已保存$',
    keys: 'ctrl+shift+s',
    saveAs: 'copy.md',
  },
];

describe('a save right after File › Open', () => {
  for (const { locale, file, open, saved, keys, saveAs } of cases) {
    const name = saveAs ? 'Save As' : 'Save';
    test(`${name} before the text has arrived keeps the file's bytes (${locale})`, async () => {
      const home = makeHome();
      writeSettings(home, { locale, preferences: { externalOpenReadOnly: 'off' } });
      const docs = docsFolder(home, { 'hello.md': 'hello 0\n' });
      const path = join(docs, 'hello.md');
      const copy = saveAs ? join(docs, saveAs) : null;
      const app = await launch({ home, binary: programHoldingOpens(home, path, '1..2', 3000) });
      try {
        await waitForStartup(app.driver);
        // A second answer for a save dialog that must not be asked (or, for
        // Save As, the copy's path).
        answerDialogs(home, path, copy ?? path);
        const typed = typeDuringOpen(home, keys);
        await menu(app.driver, file, open);
        await typed;
        await waitForToast(app.driver, saved, 30_000);
        await waitForEditorText(app.driver, 'hello 0\n', 20_000);
        assert.equal(readFileSync(path, 'utf8'), 'hello 0\n');
        if (copy) assert.equal(readFileSync(copy, 'utf8'), 'hello 0\n');
        else
          assert.deepEqual(
            shownDialogs(home).map((dialog) => dialog.kind),
            ['open'],
          );
        assert.deepEqual(
          (await tabs(app.driver)).map((tab) => [tab.path, tab.dirty]),
          [[copy ?? path, false]],
        );
      } finally {
        await app.close();
      }
    });
  }
});
