// Following links with Ctrl+click on the real program: where each kind of
// link goes (the desktop's opener, a local document, the local-link error)
// whatever the letter case of its scheme, from text, HTML blocks and table
// cells alike.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { makeHome, openedUrls, waitInPage } from './harness.mjs';
import {
  activeContent,
  docsFolder,
  englishSettings,
  eventually,
  Keys,
  startEditor,
} from './editorHelpers.mjs';

const content = activeContent;

const linksText = [
  '# Links',
  '',
  'Text [Upper](HTTPS://EXAMPLE.COM/TEXT) and [Phone](tel:+123456) and [Drive](c:b.md).',
  '',
  'Also [FTP](ftp://x.y/z).',
  '',
  '<div><a href="HTTPS://EXAMPLE.COM/HTML">Block</a></div>',
  '',
  '| Cell |',
  '| --- |',
  '| [Celled](Https://Example.com/CELL) |',
  '',
].join('\n');

/** Holds Control, clicks the element the script returns near its left edge, releases Control. */
async function ctrlClick(driver, script) {
  const found = await driver.executeScript(script, []);
  assert.ok(found, `no element for ${script}`);
  const at = await driver.executeScript(
    `const r = arguments[0].getBoundingClientRect();
     return { x: Math.round(r.left + 3), y: Math.round(r.top + r.height / 2) };`,
    [found],
  );
  await driver.performActions([
    {
      type: 'key',
      id: 'keyboard',
      actions: [
        { type: 'keyDown', value: Keys.Control },
        { type: 'pause', duration: 0 },
        { type: 'pause', duration: 0 },
        { type: 'pause', duration: 0 },
        { type: 'keyUp', value: Keys.Control },
      ],
    },
    {
      type: 'pointer',
      id: 'mouse',
      parameters: { pointerType: 'mouse' },
      actions: [
        { type: 'pause', duration: 0 },
        { type: 'pointerMove', origin: 'viewport', x: at.x, y: at.y },
        { type: 'pointerDown', button: 0 },
        { type: 'pointerUp', button: 0 },
        { type: 'pause', duration: 0 },
      ],
    },
  ]);
  await driver.releaseActions();
}

describe('Ctrl+click on links', () => {
  let app;
  before(async () => {
    const home = makeHome();
    const docs = docsFolder(home);
    writeFileSync(join(docs, 'links.md'), linksText);
    app = await startEditor({ home, cwd: docs, args: ['links.md'], settings: englishSettings() });
    await waitInPage(
      app.driver,
      `() => document.querySelector('${content} .md-table-link') &&
             document.querySelector('${content} [data-html-href]')`,
      20_000,
    );
  });
  after(async () => app?.close());

  const textLink = (label) =>
    `return [...document.querySelectorAll('${content} .cm-line .cm-md-link')]
       .find((l) => l.textContent === ${JSON.stringify(label)}) ?? null;`;

  // Each link with the address the desktop is handed: the scheme in lower
  // case, the rest as written.
  const outside = [
    {
      name: 'a capitalised scheme in text',
      find: textLink('Upper'),
      url: 'https://EXAMPLE.COM/TEXT',
    },
    { name: 'a phone link in text', find: textLink('Phone'), url: 'tel:+123456' },
    {
      name: 'a capitalised scheme in an HTML block',
      find: `return document.querySelector('${content} [data-html-href]');`,
      url: 'https://EXAMPLE.COM/HTML',
    },
    {
      name: 'a mixed-case scheme in a table cell',
      find: `return document.querySelector('${content} .md-table-link');`,
      url: 'https://Example.com/CELL',
    },
  ];
  for (const { name, find, url } of outside) {
    test(`${name} goes to the desktop's opener`, async () => {
      await ctrlClick(app.driver, find);
      await eventually(() => openedUrls(app.home).includes(url));
      const refused = await app.driver.executeScript(
        `return [...document.querySelectorAll('.toast')].some((t) => /Cannot open link/.test(t.textContent));`,
        [],
      );
      assert.equal(refused, false);
    });
  }

  // Links the desktop is not handed, each with the toast's pattern naming it.
  const refused = [
    { name: 'a drive-letter path', label: 'Drive', named: 'c:b\\.md' },
    { name: 'a link with another scheme', label: 'FTP', named: 'ftp://x\\.y/z' },
  ];
  for (const { name, label, named } of refused) {
    test(`${name} is answered with the local-link error`, async () => {
      await ctrlClick(app.driver, textLink(label));
      // Any toast: the one of the row before may still be showing.
      const toast = await waitInPage(
        app.driver,
        `() => [...document.querySelectorAll('.toast')]
           .map((t) => t.textContent)
           .find((text) => new RegExp(${JSON.stringify(`Cannot open local link: ${named}`)}).test(text))`,
      );
      assert.match(toast, /relative Markdown or text file path/);
    });
  }
});
