// Saves that survive a crash: the program is killed with SIGKILL at random
// moments while it saves a large document, and started again; the document
// must then hold exactly the old text or exactly the new one, never a mix,
// no journal may be left, and the page tells when it restored the old text.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readdirSync, readFileSync, watch, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { before, describe, test } from 'node:test';
import { launch, makeHome, scaled, waitInPage } from './harness.mjs';
import {
  englishSettings,
  Keys,
  menu,
  programPid,
  startEditor,
  waitForStartup,
  waitForToast,
  writeSettings,
} from './editorHelpers.mjs';

// Large enough that the rewrite takes a while. The native tests
// (tests/documents/save_journal_test.cc) kill a save at each of its stages
// and settle what it left; these few kills check the same end to end, on
// the real program and its next start.
const documentBytes = 30_000_000;
const killRuns = 6;
const restoredToast = 'A save was interrupted; the previous version of big\\.md was restored';

function largeDocument() {
  const lines = ['# A large document', ''];
  let length = 0;
  for (let i = 0; length < documentBytes; i++) {
    const line = `Line ${i}: a sentence long enough to fill a document of some size quickly.`;
    lines.push(line);
    length += line.length + 1;
  }
  return lines.join('\n') + '\n';
}

/**
 * Types `text` at the end of the editor's text with key presses (the driver
 * refuses to send keys to the content element of so large a document).
 */
async function typeAtEndOfLargeDocument(driver, text) {
  // Reading, decoding and handing 30 MB to the page: over 20 s seen on a loaded
  // machine (the other tests of documents this large allow a minute too).
  await waitInPage(driver, `() => document.querySelector('.editor-host .cm-content')`, 60_000);
  await driver.executeScript(`document.querySelector('.editor-host .cm-content').focus()`, []);
  const press = (value) => [
    { type: 'keyDown', value },
    { type: 'keyUp', value },
  ];
  const actions = [
    { type: 'keyDown', value: Keys.Control },
    ...press(Keys.End),
    { type: 'keyUp', value: Keys.Control },
    ...[...text].flatMap(press),
  ];
  await driver.performActions([{ type: 'key', id: 'keyboard', actions }]);
  await driver.releaseActions();
}

/** The files in the journal folder. */
function journalFiles(folder) {
  return existsSync(folder) ? readdirSync(folder) : [];
}

/** Waits until the killed process has ended (a zombie counts: its files are closed). */
async function waitForExit(pid) {
  for (;;) {
    let state;
    try {
      state = readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1]?.[0];
    } catch {
      return;
    }
    if (state === 'Z' || state === 'X') return;
    await new Promise((r) => setTimeout(r, 5));
  }
}

/**
 * Starts a save of `'run N\n' + the file's text` over the file from the page,
 * as the editor does: read_text_file, then write_text_file with the text read
 * as the expected content. Returns at once; `window.__saveOutcome` tells the
 * end.
 */
async function startSaveFromPage(driver, path, run) {
  await driver.executeScript(
    `const [path, run] = arguments;
     const bridge = window.__VORLANE__;
     window.__saveOutcome = null;
     bridge.invoke('read_text_file', { path })
       .then((file) => bridge.invoke('write_text_file', {
         path,
         content: 'run ' + run + '\\n' + file.content,
         encoding: file.encoding,
         expectedContent: file.content,
       }))
       .then(() => (window.__saveOutcome = 'ok'), (error) => (window.__saveOutcome = String(error)));`,
    [path, run],
  );
}

/**
 * A home of its own with the large document: English, and a file opened
 * from the command line is editable.
 */
function homeWithLargeDocument(text) {
  const home = makeHome();
  writeSettings(home, englishSettings({ externalOpenReadOnly: 'off' }));
  const doc = join(home.home, 'big.md');
  writeFileSync(doc, text);
  const journals = join(home.env.XDG_STATE_HOME, 'com.vorlane.desktop', 'save-journal');
  return { home, doc, journals };
}

describe('saves killed part-way', () => {
  let text;
  // How long the back end's part of a save takes, measured by the first
  // test: from the journal's start to its commit, and from there to its
  // removal (the rewrite in place), in ms.
  let journalMs = 30;
  let rewriteMs = 30;

  before(() => {
    text = largeDocument();
  });

  test('a save from the editor journals the old text first and removes the journal after', async () => {
    const { home, doc, journals } = homeWithLargeDocument(text);
    const app = await startEditor({ home, args: [doc] });
    try {
      await typeAtEndOfLargeDocument(app.driver, 'edited');
      const seen = [];
      let started = null;
      let watcher = null;
      // The folder is made by the first save: watch it once it is there.
      const poll = setInterval(() => {
        if (watcher || !existsSync(journals)) return;
        watcher = watch(journals, (type, name) => {
          started ??= Date.now();
          seen.push({ at: Date.now() - started, type, name });
        });
      }, 1);
      try {
        await menu(app.driver, 'File', 'Save');
        // 30 MB read back, journaled and written: allowed a minute, as the open.
        await waitForToast(app.driver, '^Saved$', 60_000);
      } finally {
        clearInterval(poll);
        watcher?.close();
      }

      assert.ok(readFileSync(doc, 'utf8').endsWith('edited'));
      assert.deepEqual(journalFiles(journals), []);
      const names = seen.map((event) => event.name);
      const committed = names.find((name) => name.endsWith('.journal'));
      assert.ok(committed, `a committed journal was made: ${JSON.stringify(seen)}`);
      assert.ok(names.indexOf(committed) > 0, 'after its unfinished form');
      const committedAt = seen.find((event) => event.name === committed).at;
      journalMs = Math.max(5, committedAt);
      rewriteMs = Math.max(5, seen[seen.length - 1].at - committedAt);
    } finally {
      await app.close();
    }
  });

  test(`${killRuns} kills at random moments of a save leave the old or the new text`, async () => {
    const figures = {
      beforeCommit: 0,
      committedUntouched: 0,
      torn: 0,
      rewrittenJournalLeft: 0,
      afterSave: 0,
      restored: 0,
    };
    // Started without the document, so that each start is quick; the page
    // reads and saves it as the editor would.
    const { home, doc, journals } = homeWithLargeDocument(text);
    mkdirSync(journals, { recursive: true, mode: 0o700 });
    let app = await launch({ home });
    try {
      await waitForStartup(app.driver);
      for (let run = 1; run <= killRuns; run++) {
        const oldText = readFileSync(doc);
        const newText = Buffer.concat([Buffer.from(`run ${run}\n`), oldText]);
        const pid = programPid(home);
        assert.ok(pid, 'the program runs');

        // Kill at a random moment of the save: in odd runs anywhere from the
        // journal's start to its removal; in even runs within the first half
        // of the rewrite in place (after the journal's commit), where the
        // writes go (the flush to disk takes the rest), so the kill tears
        // the document.
        const inRewrite = run % 2 === 0;
        const delay = Math.random() * (inRewrite ? rewriteMs / 2 : journalMs + rewriteMs);
        const trigger = inRewrite
          ? /^vorlane-save-journal\..*\.journal$/
          : /^\.vorlane-save-journal\./;
        let killed = false;
        const watcher = watch(journals, (type, name) => {
          if (killed || !trigger.test(name ?? '')) return;
          killed = true;
          setTimeout(() => process.kill(pid, 'SIGKILL'), delay);
        });
        try {
          await startSaveFromPage(app.driver, doc, run);
          const deadline = Date.now() + scaled(60_000);
          while (!killed) {
            assert.ok(Date.now() < deadline, `run ${run}: the save reached the disk`);
            const outcome = await app.driver
              .executeScript('return window.__saveOutcome', [])
              .catch(() => null);
            assert.ok(!outcome, `run ${run}: the save ended before its journal: ${outcome}`);
            await new Promise((r) => setTimeout(r, 20));
          }
          await waitForExit(pid);
        } finally {
          watcher.close();
        }

        // What the kill left.
        const left = journalFiles(journals);
        const committed = left.some((name) => name.endsWith('.journal'));
        const onDisk = readFileSync(doc);
        const isOld = onDisk.equals(oldText);
        const isNew = onDisk.equals(newText);
        if (!committed) figures[isNew ? 'afterSave' : 'beforeCommit'] += 1;
        else if (isNew) figures.rewrittenJournalLeft += 1;
        else if (isOld) figures.committedUntouched += 1;
        else figures.torn += 1;
        if (!committed) assert.ok(isOld || isNew, `run ${run}: no journal, so no change yet`);
        await app.close({ keepHome: true });

        // The next start settles it before the page opens anything.
        app = await launch({ home });
        const settled = readFileSync(doc);
        const restored = committed && !isNew;
        assert.ok(
          settled.equals(isNew ? newText : oldText),
          `run ${run}: the document is exactly the ${isNew ? 'new' : 'old'} text`,
        );
        assert.deepEqual(journalFiles(journals), [], `run ${run}: no journal is left`);
        if (restored) {
          figures.restored += 1;
          await waitForToast(app.driver, restoredToast);
        }
        await waitForStartup(app.driver);
        if (!restored) {
          const toast = await app.driver.executeScript(
            `return document.querySelector('.toast')?.textContent ?? ''`,
            [],
          );
          assert.doesNotMatch(toast, new RegExp(restoredToast), `run ${run}: nothing to restore`);
        }
      }
    } finally {
      await app.close();
    }
    console.log(
      `save kill loop (${killRuns} runs of a ${documentBytes / 1e6} MB document, ` +
        `journal ${journalMs} ms, rewrite ${rewriteMs} ms): ${JSON.stringify(figures)}`,
    );
    assert.ok(
      figures.torn + figures.committedUntouched + figures.rewrittenJournalLeft > 0,
      'some kills landed between the journal and its removal',
    );
  });
});
