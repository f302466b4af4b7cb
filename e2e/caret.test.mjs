// The caret on the real program: it blinks while someone types and then
// stands still, shown; a read-only document (one opened from the command
// line), whose caret is hidden, does not blink at all. The blink is the
// page's own timer; the editor's CSS animation must stay off (only the real
// engine's cascade shows that a stylesheet rule outranks the editor's inline
// animation name), else an idle window would keep rendering every frame.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { makeHome, waitInPage } from './harness.mjs';
import {
  docsFolder,
  englishSettings,
  openDocument,
  startEditor,
  typeAtEnd,
  waitForEditorText,
} from './editorHelpers.mjs';

const layer = `document.querySelector('.document-editor-panel:not(.is-inactive) .cm-cursorLayer')`;

/** Records every change of the caret layer's visibility, with when it came, in the page. */
const recordCaretChanges = (driver) =>
  driver.executeScript(
    `const layer = ${layer};
     window.__caretChanges = [];
     new MutationObserver(() => window.__caretChanges.push(
       [performance.now(), layer.style.visibility])).observe(layer, { attributeFilter: ['style'] });`,
    [],
  );

/** Waits until the caret is shown and has not changed for `quietMs` (a blink changes it every 600 ms). */
const caretResting = (driver, quietMs, timeoutMs) =>
  waitInPage(
    driver,
    `() => { const changes = window.__caretChanges;
             const since = changes.length ? changes[changes.length - 1][0] : window.__caretSince;
             return performance.now() - since > ${quietMs} && ${layer}.style.visibility === ''; }`,
    timeoutMs,
  );

describe('the caret', () => {
  let app;
  let docs;
  before(async () => {
    const home = makeHome();
    docs = docsFolder(home, { 'note.md': 'A short note.\n\nA second paragraph.\n' });
    app = await startEditor({ home, settings: englishSettings() });
  });
  after(() => app?.close());

  test('blinks after typing, without the CSS animation, then rests shown', async () => {
    const { driver } = app;
    await openDocument(app, join(docs, 'note.md'), 'A short note.\n\nA second paragraph.\n');
    await typeAtEnd(driver, ' More');
    await recordCaretChanges(driver);
    assert.equal(
      await driver.executeScript(`return getComputedStyle(${layer}).animationName;`, []),
      'none',
    );
    await waitInPage(
      driver,
      `() => { const seen = window.__caretChanges.map(([, shown]) => shown);
               return seen.includes('hidden') && seen.includes(''); }`,
    );
    await caretResting(driver, 2500, 30_000);
  });
});

describe('the caret of a read-only document', () => {
  let app;
  before(async () => {
    const home = makeHome();
    const docs = docsFolder(home, { 'note.md': 'A short note.\n' });
    app = await startEditor({ home, settings: englishSettings(), cwd: docs, args: ['note.md'] });
  });
  after(() => app?.close());

  test('does not blink while the document has focus', async () => {
    const { driver } = app;
    await waitForEditorText(driver, 'A short note.\n');
    await driver.executeScript(
      `document.querySelector('.document-editor-panel:not(.is-inactive) .cm-content').focus();
       window.__caretSince = performance.now();`,
      [],
    );
    await waitInPage(driver, `() => document.querySelector('.cm-focused')`);
    await recordCaretChanges(driver);
    // Three blink periods without a change.
    await caretResting(driver, 3600, 15_000);
    assert.deepEqual(await driver.executeScript('return window.__caretChanges;', []), []);
  });
});
