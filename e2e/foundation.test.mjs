// The program as a whole: the main window, the bridge, the start-up file and
// the hand-over from a second launch.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { launch, invoke, waitInPage, secondLaunch } from './harness.mjs';

describe('a launch with a relative Markdown path', () => {
  let app;
  let docs;
  before(async () => {
    const { makeHome } = await import('./harness.mjs');
    const home = makeHome();
    docs = join(home.home, 'docs');
    mkdirSync(join(docs, 'sub'), { recursive: true });
    writeFileSync(join(docs, 'first.md'), '# First\n');
    writeFileSync(join(docs, 'sub', 'second.md'), '# Second\n');
    app = await launch({ home, cwd: docs, args: ['first.md'] });
  });
  after(async () => app?.close());

  test('opens the main window titled Vorlane on the embedded page', async () => {
    assert.equal(await app.driver.getTitle(), 'Vorlane');
    const url = await app.driver.getUrl();
    assert.match(url, /^vorlane:\/\/localhost\//);
    assert.equal(await app.driver.executeScript('return window.__VORLANE__.platform', []), 'linux');
  });

  test('opens the start-up file in a tab, after which the start-up query answers null', async () => {
    const tab = await waitInPage(
      app.driver,
      `() => { const tab = document.querySelector('.document-tab.is-active [role=tab]');
               return tab && tab.title !== '' && tab.title !== tab.textContent && tab.title; }`,
    );
    assert.equal(tab, join(docs, 'first.md'));
    assert.deepEqual(await invoke(app.driver, 'get_startup_file'), { ok: null });
  });

  test('a second launch hands over its relative path as one open-file event and exits 0', async () => {
    await app.driver.executeAsyncScript(
      `const done = arguments[0];
       window.__openFiles = [];
       window.__VORLANE__.listen('open-file', (e) => window.__openFiles.push(e.payload)).then(() => done());`,
      [],
    );
    const code = await secondLaunch(app.home, ['second.md'], join(docs, 'sub'));
    assert.equal(code, 0);
    const received = await waitInPage(
      app.driver,
      '() => window.__openFiles.length && window.__openFiles',
    );
    await new Promise((r) => setTimeout(r, 300));
    assert.deepEqual(await app.driver.executeScript('return window.__openFiles', []), [
      join(docs, 'sub', 'second.md'),
    ]);
    assert.equal(received.length, 1);
  });

  test('an unknown command answers "Command foo not found"', async () => {
    assert.deepEqual(await invoke(app.driver, 'foo'), { err: 'Command foo not found' });
  });

  test('a record of the wrong length answers the exact invalid length text', async () => {
    const reply = await invoke(app.driver, 'write_text_file', {
      path: join(docs, 'x.md'),
      content: '',
      encoding: ['UTF-8'],
    });
    assert.deepEqual(reply, {
      err: 'invalid args `encoding` for command `write_text_file`: invalid length 1, expected struct TextEncoding with 2 elements',
    });
  });
});
