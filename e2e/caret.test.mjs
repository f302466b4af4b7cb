// The caret on the real program: it blinks while someone types and then
// stands still, shown. The blink is the page's own timer; the editor's CSS
// animation must stay off (only the real engine's cascade shows that a
// stylesheet rule outranks the editor's inline animation name), else an
// idle window would keep rendering every frame.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { makeHome, waitInPage } from './harness.mjs';
import { englishSettings, startEditor, typeAtEnd } from './editorHelpers.mjs';

const layer = `document.querySelector('.document-editor-panel:not(.is-inactive) .cm-cursorLayer')`;

describe('the caret', () => {
  let app;
  before(async () => {
    const home = makeHome();
    const docs = join(home.home, 'docs');
    mkdirSync(docs, { recursive: true });
    const path = join(docs, 'note.md');
    writeFileSync(path, 'A short note.\n\nA second paragraph.\n');
    app = await startEditor({ home, settings: englishSettings(), args: [path] });
  });
  after(() => app?.close());

  test('blinks after typing, without the CSS animation, then rests shown', async () => {
    const { driver } = app;
    await typeAtEnd(driver, ' More');
    // Every change of the layer's visibility, with when it came.
    await driver.executeScript(
      `const layer = ${layer};
       window.__caretChanges = [];
       new MutationObserver(() => window.__caretChanges.push(
         [performance.now(), layer.style.visibility])).observe(layer, { attributeFilter: ['style'] });`,
      [],
    );
    assert.equal(
      await driver.executeScript(`return getComputedStyle(${layer}).animationName;`, []),
      'none',
    );
    await waitInPage(
      driver,
      `() => { const seen = window.__caretChanges.map(([, shown]) => shown);
               return seen.includes('hidden') && seen.includes(''); }`,
    );
    // At rest the caret is shown and no longer changes (a blink changes it
    // every 600 ms).
    await waitInPage(
      driver,
      `() => { const changes = window.__caretChanges;
               const last = changes[changes.length - 1];
               return last && last[1] === '' && performance.now() - last[0] > 2500 &&
                 ${layer}.style.visibility === ''; }`,
      30_000,
    );
  });
});
