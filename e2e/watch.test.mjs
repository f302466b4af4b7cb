// Watching, search and the configuration files on the real program: events
// from the watcher threads reach the page, and the commands write the files
// where the desktop keeps configuration.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import {
  appendFileSync,
  existsSync,
  mkdirSync,
  readFileSync,
  statSync,
  writeFileSync,
} from 'node:fs';
import { join } from 'node:path';
import { docsFolder, eventually, waitForStartup } from './editorHelpers.mjs';
import { invoke, launch, makeHome, waitInPage } from './harness.mjs';

describe('watching files and folders', () => {
  let app;
  let docs;
  before(async () => {
    // The App keeps the file watch in step with its open tabs, so the file
    // is opened the way a person does (from the command line) rather than
    // watched behind the App's back.
    const home = makeHome();
    docs = docsFolder(home, { 'open.md': '# Open\n' });
    app = await launch({ home, cwd: docs, args: ['open.md'] });
    await app.driver.executeAsyncScript(
      `const done = arguments[0];
       window.__watchEvents = [];
       const record = (e) => window.__watchEvents.push([e.event, e.payload]);
       Promise.all([
         window.__VORLANE__.listen('file-changed', record),
         window.__VORLANE__.listen('dir-changed', record),
       ]).then(() => done());`,
      [],
    );
  });
  after(async () => app?.close());

  test('an external write to an open file raises file-changed with its path', async () => {
    const file = join(docs, 'open.md');
    const seen = `() => window.__watchEvents.some(([e, p]) => e === 'file-changed' && p === ${JSON.stringify(file)})`;
    // The App sets its watch up once the tab is open; a write before that
    // is not an event, so write again until one arrives.
    let arrived = false;
    for (let attempt = 0; attempt < 20 && !arrived; attempt++) {
      appendFileSync(file, 'changed elsewhere\n');
      try {
        arrived = Boolean(await waitInPage(app.driver, seen, 500));
      } catch {
        // not yet
      }
    }
    assert.ok(arrived, 'no file-changed event for the open file');
  });

  test('a file created in a new sub-folder of a watched folder raises dir-changed', async () => {
    assert.deepEqual(await invoke(app.driver, 'watch_dirs', { paths: [docs] }), { ok: null });
    mkdirSync(join(docs, 'new', 'inner'), { recursive: true });
    const created = join(docs, 'new', 'inner', 'note.md');
    writeFileSync(created, 'x');
    await waitInPage(
      app.driver,
      `() => window.__watchEvents.some(([e, p]) => e === 'dir-changed' && p === ${JSON.stringify(created)})`,
    );
  });

  test('a folder that does not exist is refused with the system text', async () => {
    const reply = await invoke(app.driver, 'watch_dirs', { paths: [join(docs, 'missing')] });
    assert.deepEqual(reply, { err: 'No such file or directory (os error 2)' });
  });
});

describe('search and the configuration files', () => {
  let app;
  before(async () => {
    app = await launch();
    // The App saves its own settings whenever its start-up work settles,
    // which on a loaded machine may be any time; the commands are tested
    // from an empty page of the same window, where nothing else writes.
    await waitForStartup(app.driver);
    // A save the App sent before it went would still land, after the
    // test's own. At start it writes its settings and, once its tabs have
    // been still for a moment, its session; with both written and nothing
    // changed since, it has nothing on its way.
    const folder = join(app.home.env.XDG_CONFIG_HOME, 'com.vorlane.desktop');
    await eventually(
      () =>
        existsSync(join(folder, 'settings.json')) && existsSync(join(folder, 'session-v1.json')),
      20_000,
    );
    await app.driver.navigateTo('vorlane://localhost/pdf-export.html');
    await waitInPage(app.driver, '() => Boolean(window.__VORLANE__)');
  });
  after(async () => app?.close());

  test('search_regex answers UTF-16 offsets for Unicode word characters', async () => {
    const reply = await invoke(app.driver, 'search_regex', {
      name: 'notes.md',
      text: '😀 café\nnone',
      query: '\\w+é',
      filenameOnly: false,
    });
    assert.deepEqual(reply, { ok: [{ line: 1, lineText: '😀 café', matchStart: 3, matchEnd: 7 }] });
  });

  test('settings and session land sorted in the configuration folder', async () => {
    const folder = join(app.home.env.XDG_CONFIG_HOME, 'com.vorlane.desktop');
    const settings = { preferences: { b: '1', a: '2' }, locale: 'en' };
    assert.deepEqual(await invoke(app.driver, 'save_app_settings', { settings }), { ok: null });
    assert.equal(
      readFileSync(join(folder, 'settings.json'), 'utf8'),
      '{\n  "locale": "en",\n  "preferences": {\n    "a": "2",\n    "b": "1"\n  }\n}\n',
    );
    assert.deepEqual(await invoke(app.driver, 'load_app_settings'), {
      ok: { locale: 'en', preferences: { a: '2', b: '1' } },
    });

    const snapshot = { version: 1, tabs: [], activeIndex: 0, legacyUntitledCleaned: true };
    assert.deepEqual(await invoke(app.driver, 'save_session_backup', { snapshot }), { ok: null });
    const session = join(folder, 'session-v1.json');
    assert.equal(
      readFileSync(session, 'utf8'),
      '{"activeIndex":0,"legacyUntitledCleaned":true,"tabs":[],"version":1}',
    );
    assert.equal(statSync(session).mode & 0o777, 0o600);
    assert.deepEqual(await invoke(app.driver, 'load_session_backup'), { ok: snapshot });
  });
});
