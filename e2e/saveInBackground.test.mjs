// Saves that run beside the window: while a large document is written the
// window keeps answering the page and drawing frames; and a save that has
// finished is a saved document at the next start, even when the program is
// killed before its session backup catches up.
import assert from 'node:assert/strict';
import { existsSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, test } from 'node:test';
import { launch, makeHome, waitInPage } from './harness.mjs';
import {
  dialogText,
  editorText,
  englishSettings,
  eventually,
  Keys,
  menu,
  pressKeys,
  programHoldingSaves,
  programPid,
  startEditor,
  tabs,
  typeAtEnd,
  waitForStartup,
  waitForToast,
  writeSettings,
} from './editorHelpers.mjs';

/**
 * Saves `size` bytes over `path` from the page and, until the save answers,
 * asks the back end a small question after each answer and counts the
 * animation frames. Resolves with the save's outcome, the answers and frames
 * seen before it, and the longest gap between two frames (ms).
 */
async function saveWhileWatching(driver, path, size) {
  await driver.executeScript(
    `const [path, size] = arguments;
     const bridge = window.__VORLANE__;
     const watch = { outcome: null, answers: 0, frames: 0, longestFrameMs: 0 };
     window.__backgroundSave = watch;
     let last = null;
     const frame = (time) => {
       if (watch.outcome !== null) return;
       if (last !== null) watch.longestFrameMs = Math.max(watch.longestFrameMs, time - last);
       last = time;
       watch.frames += 1;
       requestAnimationFrame(frame);
     };
     requestAnimationFrame(frame);
     const ask = () =>
       bridge.invoke('is_directory', { path: '/' }).then(() => {
         if (watch.outcome !== null) return;
         watch.answers += 1;
         ask();
       });
     bridge
       .invoke('write_text_file', {
         path,
         content: 'n'.repeat(size),
         encoding: { name: 'UTF-8', bom: false },
       })
       .then(() => 'ok', (error) => String(error))
       .then((outcome) => (watch.outcome = outcome));
     ask();`,
    [path, size],
  );
  return waitInPage(
    driver,
    `() => window.__backgroundSave.outcome !== null && window.__backgroundSave`,
    300_000,
  );
}

describe('saves beside the window', () => {
  test('the window answers and draws while a 100 MB document is saved in place', async () => {
    const home = makeHome();
    writeSettings(home, englishSettings());
    const big = join(home.home, 'big.md');
    const small = join(home.home, 'small.md');
    const bigSize = 100_000_000;
    const smallSize = 10_000;
    writeFileSync(big, 'o'.repeat(bigSize));
    writeFileSync(small, 'o'.repeat(smallSize));
    const app = await launch({ home });
    try {
      await waitForStartup(app.driver);
      const baseline = await saveWhileWatching(app.driver, small, smallSize);
      const large = await saveWhileWatching(app.driver, big, bigSize);
      console.log(
        `longest frame while saving: 100 MB ${Math.round(large.longestFrameMs)} ms ` +
          `(${large.frames} frames, ${large.answers} answers); ` +
          `10 KB ${Math.round(baseline.longestFrameMs)} ms`,
      );
      assert.equal(baseline.outcome, 'ok');
      assert.equal(large.outcome, 'ok');
      assert.equal(statSync(big).size, bigSize);
      assert.equal(readFileSync(big, 'latin1').slice(0, 8), 'nnnnnnnn');
      // The save runs off the window's thread: the window answered the page
      // meanwhile (one answer is the whole claim: no timing is judged).
      assert.ok(large.answers > 0, `answers while saving: ${JSON.stringify(large)}`);
    } finally {
      await app.close();
    }
  });

  test('a save keeps the mode and the keyboard focus: keys typed after it reach the document', async () => {
    const home = makeHome();
    const doc = join(home.home, 'keys.md');
    writeFileSync(doc, '# Keys\n\nfirst');
    const app = await startEditor({
      home,
      settings: englishSettings({ externalOpenReadOnly: 'off' }),
      args: [doc],
    });
    try {
      await menu(app.driver, 'View', 'Source Mode');
      await typeAtEnd(app.driver, ' one');
      await pressKeys(app.driver, Keys.Control, 's');
      await waitForToast(app.driver, '^Saved$');
      await eventually(() => readFileSync(doc, 'utf8') === '# Keys\n\nfirst one');
      // No click in between: the keys go wherever the focus was left.
      for (const key of ' two') await pressKeys(app.driver, key);
      await eventually(async () => (await editorText(app.driver)) === '# Keys\n\nfirst one two');
      const mode = await app.driver.executeScript(
        `return document.querySelector('.document-editor-panel:not(.is-inactive) .cm-content')
           ?.closest('.editor-host')?.className ?? '';`,
        [],
      );
      assert.match(mode, /editor-host--source/);
    } finally {
      await app.close();
    }
  });

  test('keys typed while the save is held stay in the document, unsaved, and undo goes back to what was saved', async () => {
    const home = makeHome();
    const doc = join(home.home, 'held.md');
    writeFileSync(doc, '# Held\n\nfirst');
    writeSettings(home, englishSettings({ externalOpenReadOnly: 'off' }));
    // The save is held before it changes the file.
    const app = await launch({
      home,
      args: [doc],
      binary: programHoldingSaves(home, doc, 6000),
    });
    try {
      await waitForStartup(app.driver);
      await menu(app.driver, 'View', 'Source Mode');
      await typeAtEnd(app.driver, ' line');
      await pressKeys(app.driver, Keys.Control, 's');
      // A pause longer than the editor's grouping of typed keys into one
      // undo step, so the keys after the save are a step of their own.
      await new Promise((resolve) => setTimeout(resolve, 700));
      for (const key of ' TYPED') await pressKeys(app.driver, key);
      // Typed while the save was still held: it has not answered yet.
      assert.equal(
        await app.driver.executeScript(
          `return document.querySelector('.toast')?.textContent ?? null;`,
          [],
        ),
        null,
      );
      await waitForToast(app.driver, '^Saved$', 30_000);
      assert.equal(readFileSync(doc, 'utf8'), '# Held\n\nfirst line');
      assert.equal(await editorText(app.driver), '# Held\n\nfirst line TYPED');
      assert.deepEqual(
        (await tabs(app.driver)).map((tab) => tab.dirty),
        [true],
      );
      await pressKeys(app.driver, Keys.Control, 'z');
      await eventually(async () => (await editorText(app.driver)) === '# Held\n\nfirst line');
      await eventually(async () => (await tabs(app.driver)).every((tab) => !tab.dirty));
    } finally {
      await app.close();
    }
  });

  test('a document saved just before a kill opens as saved at the next start, without a question', async () => {
    const home = makeHome();
    writeSettings(home, englishSettings({ externalOpenReadOnly: 'off' }));
    const doc = join(home.home, 'note.md');
    writeFileSync(doc, '# Note\n\nfirst text\n');
    const session = join(home.env.XDG_CONFIG_HOME, 'com.vorlane.desktop', 'session-v1.json');
    let app = await startEditor({ home, args: [doc] });
    try {
      await typeAtEnd(app.driver, 'typed');
      // The backup holds the draft as unsaved...
      await eventually(
        () => existsSync(session) && readFileSync(session, 'utf8').includes('typed"'),
        30_000,
      );
      // ...then the save ends, and the program is killed at once, before
      // the backup that follows a save.
      await menu(app.driver, 'File', 'Save');
      await waitForToast(app.driver, '^Saved$');
      process.kill(programPid(home), 'SIGKILL');
      const saved = readFileSync(doc, 'utf8');
      assert.ok(saved.includes('typed'), saved);
      await app.close({ keepHome: true });

      app = await launch({ home });
      await waitForStartup(app.driver);
      const opened = await eventually(async () => {
        const question = await dialogText(app.driver);
        if (question) return { question };
        const shown = await tabs(app.driver);
        return shown.some((tab) => tab.path === doc) && { tabs: shown };
      }, 30_000);
      assert.equal(opened.question, undefined, `no question: ${opened.question}`);
      assert.deepEqual(
        opened.tabs.filter((tab) => tab.path === doc).map((tab) => tab.dirty),
        [false],
      );
      // The tab shows before its editor has loaded: wait for the text.
      await eventually(async () => (await editorText(app.driver)) === saved, 30_000);
    } finally {
      await app.close();
    }
  });
});
