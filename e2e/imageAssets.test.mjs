// Image files in a document's asset folder on the real program and disk:
// a save whose text no longer links an image removes its file, unless
// another document of the folder still links it (in any case of letters),
// or a document there cannot be read, which keeps them all. Each case has
// a folder of its own with a.md linking x.png and y.png; a.md is saved
// without both links, and only y.png is never linked elsewhere.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, symlinkSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { makeHome, scaled } from './harness.mjs';
import {
  docsFolder,
  englishSettings,
  eventually,
  openDocument,
  saveAndWait,
  startEditor,
  waitForEditorText,
} from './editorHelpers.mjs';

const linked = '# Pictures\n\n![x](.vorlane-assets/x.png)\n\n![y](.vorlane-assets/y.png)\n';
const unlinked = '# Pictures\n';
// A PNG's signature is enough: nothing here decodes it.
const png = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);

/** Replaces the active editor's whole text, as typing over a selection would. */
async function replaceText(driver, text) {
  await driver.executeScript(
    `const view = document.querySelector('.document-editor-panel:not(.is-inactive) .cm-content').cmTile.root.view;
     view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: arguments[0] } });`,
    [text],
  );
  await waitForEditorText(driver, text);
}

// `others`: the folder's other files (name → text, or a function that makes
// the file at its path); `kept`: whether x.png stays; `keepsAll`: nothing
// is removed at all.
const cases = [
  { name: 'no other document links x.png', others: { 'b.md': 'no pictures\n' }, kept: false },
  {
    name: 'another document links x.png',
    others: { 'b.md': '![again](.vorlane-assets/x.png)\n' },
    kept: true,
  },
  {
    name: 'another document links x.png in other letter case, as a .markdown file',
    others: { 'b.markdown': '![again](.Vorlane-Assets/X.PNG)\n' },
    kept: true,
  },
  {
    name: 'another text file links x.png through an HTML image',
    others: { 'notes.txt': '<img src=".vorlane-assets/x.png">\n' },
    kept: true,
  },
  {
    name: 'only a file that is no document links x.png',
    others: { 'b.html': '<img src=".vorlane-assets/x.png">\n' },
    kept: false,
  },
  {
    name: 'a document of the folder cannot be read',
    others: { 'b.md': (path) => symlinkSync(join(path, '..', 'gone.md'), path) },
    kept: true,
    keepsAll: true,
  },
];

describe('saving a document that stopped linking its images', () => {
  const home = makeHome();
  const docs = docsFolder(home);
  let app;
  before(async () => {
    app = await startEditor({ home, settings: englishSettings() });
  });
  after(async () => app?.close());

  cases.forEach(({ name, others, kept, keepsAll = false }, index) => {
    test(`${kept ? 'keeps' : 'removes'} x.png when ${name}`, async () => {
      const folder = join(docs, `case-${index}`);
      const assets = join(folder, '.vorlane-assets');
      mkdirSync(assets, { recursive: true });
      writeFileSync(join(assets, 'x.png'), png);
      writeFileSync(join(assets, 'y.png'), png);
      writeFileSync(join(folder, 'a.md'), linked);
      for (const [file, content] of Object.entries(others)) {
        if (typeof content === 'function') content(join(folder, file));
        else writeFileSync(join(folder, file), content);
      }

      await openDocument(app, join(folder, 'a.md'), linked, 20_000);
      await replaceText(app.driver, unlinked);
      await saveAndWait(app.driver);

      if (keepsAll) {
        // No removal tells that the clean-up has ended: give it the time
        // one takes.
        await new Promise((resolve) => setTimeout(resolve, scaled(2_000)));
        assert.ok(existsSync(join(assets, 'y.png')), 'y.png was removed');
      } else {
        await eventually(() => !existsSync(join(assets, 'y.png')));
      }
      assert.equal(existsSync(join(assets, 'x.png')), kept);
      // The asset folder goes with its last file.
      if (kept) assert.ok(existsSync(assets));
      else await eventually(() => !existsSync(assets));
    });
  });
});
