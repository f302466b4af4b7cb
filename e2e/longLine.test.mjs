// A document of one line of several megabytes on the real program: it opens
// (in preview mode, then in source mode), takes typing at the end of the
// line in both, and is saved with every other byte as it was read.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { makeHome } from './harness.mjs';
import {
  docsFolder,
  editorText,
  englishSettings,
  eventually,
  Keys,
  menu,
  openFromMenu,
  pressKeys,
  startEditor,
  tabs,
  typeAtEnd,
} from './editorHelpers.mjs';

/** About `size` bytes of one paragraph line, with inline syntax and text outside ASCII. */
function singleLine(size) {
  const pieces = [];
  let length = 0;
  for (let n = 0; length < size; n += 1) {
    const piece = [
      `words and more words, number ${n}, **strong ${n}** `,
      `*emphasis* \`code ${n}\` α β γ 漢字 `,
      `[link ${n}](https://example.com/${n}) ==mark== `,
      `$x_${n}^2$ plain text that runs on `,
      `<span>inline html</span> 😀 trailing `,
    ][n % 5];
    pieces.push(piece);
    length += Buffer.byteLength(piece);
  }
  return pieces.join('').trimEnd();
}

const mode = (driver) =>
  driver.executeScript(`return document.querySelector('.status-mode')?.textContent ?? null;`, []);

describe('a single line of several megabytes', () => {
  let app;
  let path;
  const line = singleLine(4 * 1024 * 1024);
  before(async () => {
    const home = makeHome();
    const docs = docsFolder(home);
    path = join(docs, 'long.md');
    writeFileSync(path, line);
    app = await startEditor({ home, settings: englishSettings() });
  });
  after(async () => app?.close());

  test('opens, takes typing in both modes and saves the line byte for byte', async () => {
    const { driver } = app;
    await openFromMenu(app, path);
    await eventually(async () => (await editorText(driver))?.length === line.length, 60_000);
    assert.equal(await editorText(driver), line);

    const first = await mode(driver);
    assert.ok(first === 'Preview' || first === 'Source', `mode shown: ${first}`);
    await typeAtEnd(driver, ' one');
    await eventually(async () => (await editorText(driver))?.endsWith(' one'), 30_000);
    await pressKeys(driver, Keys.Control, '/');
    await eventually(async () => ![first, null].includes(await mode(driver)), 30_000);
    await typeAtEnd(driver, ' two');
    await eventually(async () => (await editorText(driver))?.endsWith(' one two'), 30_000);

    await eventually(async () => (await tabs(driver))[0]?.dirty, 30_000);
    await menu(driver, 'File', 'Save');
    await eventually(async () => !(await tabs(driver))[0].dirty, 60_000);
    assert.ok(readFileSync(path).equals(Buffer.from(`${line} one two`)));
  });
});
