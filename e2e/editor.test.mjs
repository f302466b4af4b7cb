// The working editor on the real program: started with a file, documents
// opened, edited, saved and closed through the window's own menubar, tabs
// and dialogs, changes made by other programs, images carried along by Save
// As, unsaved work found again after a crash, the window buttons, keyboard
// navigation between tabs and the sample document.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import {
  existsSync,
  mkdirSync,
  readdirSync,
  readFileSync,
  renameSync,
  statSync,
  writeFileSync,
} from 'node:fs';
import { join } from 'node:path';
import { invoke, makeHome, waitInPage } from './harness.mjs';
import {
  answerDialogs,
  clickWhere,
  dialogButton,
  dialogText,
  docsFolder,
  editorText,
  englishSettings,
  eventually,
  fillDialogFields,
  Keys,
  menu,
  openDocument,
  openFromMenu,
  pressKeys,
  programPid,
  programWindow,
  startEditor,
  tabs,
  typeAtEnd,
  waitForEditorText,
  waitForToast,
  windowIsMinimized,
  windowState,
  windowTitle,
} from './editorHelpers.mjs';

const utf16le = (text) => Buffer.concat([Buffer.from([0xff, 0xfe]), Buffer.from(text, 'utf16le')]);
const utf8bom = (text) => Buffer.concat([Buffer.from([0xef, 0xbb, 0xbf]), Buffer.from(text)]);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

describe('a start with a file on the command line', () => {
  let app;
  let docs;
  before(async () => {
    const home = makeHome();
    docs = docsFolder(home, { 'notes.md': '# Notes\n\nfirst line\n' });
    app = await startEditor({ home, cwd: docs, args: ['notes.md'] });
  });
  after(async () => app?.close());

  test('shows the file in a tab, read-only by default, titled "NAME — 沃岚 Vorlane"', async () => {
    assert.deepEqual(await tabs(app.driver), [
      { name: 'notes.md', path: join(docs, 'notes.md'), dirty: false, active: true },
    ]);
    await waitForEditorText(app.driver, '# Notes\n\nfirst line\n');
    const readOnly = await app.driver.executeScript(
      `return document.querySelector('.document-editor-panel .editor-host')
                .classList.contains('editor-host--readonly');`,
      [],
    );
    assert.equal(readOnly, true);
    const window = await eventually(() => programWindow(programPid(app.home)));
    await eventually(() => windowTitle(window) === 'notes.md — 沃岚 Vorlane');
    assert.deepEqual(await invoke(app.driver, 'get_startup_file'), { ok: null });
  });
});

describe('opening, editing and saving through the menus', () => {
  let app;
  let docs;
  before(async () => {
    const home = makeHome();
    docs = docsFolder(home, {
      'wide.md': utf16le('# Wide\n\nα β γ\n'),
      'marked.md': utf8bom('Marked\n'),
    });
    app = await startEditor({ home, settings: englishSettings() });
  });
  after(async () => app?.close());

  test('a UTF-16 file opened from the File menu keeps its encoding, mark and identity when saved', async () => {
    const path = join(docs, 'wide.md');
    const identity = statSync(path).ino;
    await openDocument(app, path, '# Wide\n\nα β γ\n');
    await typeAtEnd(app.driver, 'δ added');
    await eventually(async () => (await tabs(app.driver))[0]?.dirty);
    await menu(app.driver, 'File', 'Save');
    await eventually(async () => !(await tabs(app.driver))[0].dirty);
    assert.deepEqual(readFileSync(path), utf16le('# Wide\n\nα β γ\nδ added'));
    assert.equal(statSync(path).ino, identity);
  });

  test('a UTF-8 file with a byte-order mark keeps it', async () => {
    const path = join(docs, 'marked.md');
    await openDocument(app, path, 'Marked\n');
    await typeAtEnd(app.driver, 'more');
    await menu(app.driver, 'File', 'Save');
    await eventually(() => readFileSync(path).equals(utf8bom('Marked\nmore')));
  });

  test('Save As writes the text to the new path and the tab follows it', async () => {
    const target = join(docs, 'copy.md');
    answerDialogs(app.home, target);
    await menu(app.driver, 'File', 'Save As…');
    await eventually(
      async () => (await tabs(app.driver)).find((tab) => tab.active).path === target,
    );
    assert.equal(readFileSync(target, 'utf8'), 'Marked\nmore');
    const active = (await tabs(app.driver)).find((tab) => tab.active);
    assert.deepEqual(active, { name: 'copy.md', path: target, dirty: false, active: true });
  });

  test('closing a dirty tab asks, and "Don\'t save" drops the edit and leaves the file', async () => {
    await typeAtEnd(app.driver, ' unsaved');
    await eventually(async () => (await tabs(app.driver)).find((tab) => tab.active).dirty);
    await clickWhere(
      app.driver,
      `return document.querySelector('.document-tab.is-active .document-tab-close');`,
    );
    assert.match(await eventually(() => dialogText(app.driver)), /Save changes to “copy\.md”\?/);
    await dialogButton(app.driver, "Don't save");
    await eventually(async () => !(await tabs(app.driver)).some((tab) => tab.name === 'copy.md'));
    assert.equal(readFileSync(join(docs, 'copy.md'), 'utf8'), 'Marked\nmore');
  });
});

describe('changes made by other programs', () => {
  let app;
  let docs;
  before(async () => {
    const home = makeHome();
    docs = docsFolder(home, { 'shared.md': 'one\n' });
    app = await startEditor({ home, settings: englishSettings() });
    await openDocument(app, join(docs, 'shared.md'), 'one\n');
  });
  after(async () => app?.close());

  test('a write to a clean tab reloads it', async () => {
    writeFileSync(join(docs, 'shared.md'), 'two\n');
    await waitForEditorText(app.driver, 'two\n');
    await waitForToast(app.driver, 'File changed externally');
  });

  test('a write to a dirty tab offers to reload; keeping the edits, a save reports the conflict', async () => {
    const path = join(docs, 'shared.md');
    await typeAtEnd(app.driver, 'mine');
    await eventually(async () => (await tabs(app.driver))[0].dirty);
    writeFileSync(path, 'theirs\n');
    assert.match(await eventually(() => dialogText(app.driver)), /modified externally/);
    await dialogButton(app.driver, 'Keep Current');
    await menu(app.driver, 'File', 'Save');
    await waitForToast(app.driver, 'Both the disk file and editor have changed');
    assert.equal(readFileSync(path, 'utf8'), 'theirs\n');
    assert.equal(await editorText(app.driver), 'two\nmine');
  });

  test('a file renamed outside follows its new name', async () => {
    writeFileSync(join(docs, 'plain.md'), 'plain\n');
    await openDocument(app, join(docs, 'plain.md'), 'plain\n');
    renameSync(join(docs, 'plain.md'), join(docs, 'renamed.md'));
    await eventually(async () =>
      (await tabs(app.driver)).some(
        (tab) => tab.name === 'renamed.md' && tab.path === join(docs, 'renamed.md'),
      ),
    );
  });
});

describe('closing the window with unsaved untitled text', () => {
  let app;
  let docs;
  before(async () => {
    const home = makeHome();
    docs = docsFolder(home);
    app = await startEditor({ home, settings: englishSettings() });
  });
  after(async () => app?.close());

  test('asks; Cancel keeps the window and the text, Save writes it and the window goes', async () => {
    await menu(app.driver, 'File', 'New');
    await typeAtEnd(app.driver, 'precious words');
    await eventually(async () => (await tabs(app.driver))[0]?.dirty);
    await clickWhere(app.driver, `return document.querySelector('.wc-close');`);
    assert.match(await eventually(() => dialogText(app.driver)), /Save changes to “Untitled”\?/);
    await dialogButton(app.driver, 'Cancel');
    await sleep(300);
    assert.match(await editorText(app.driver), /precious words$/);

    const target = join(docs, 'kept.md');
    answerDialogs(app.home, target);
    await clickWhere(app.driver, `return document.querySelector('.wc-close');`);
    await eventually(() => dialogText(app.driver));
    await dialogButton(app.driver, 'Save');
    await eventually(
      () => existsSync(target) && readFileSync(target, 'utf8').endsWith('precious words'),
    );
    await eventually(() => programPid(app.home) === null);
  });
});

describe('closing the window after "Keep Current" on a file changed on disk', () => {
  let app;
  let shared;
  before(async () => {
    const home = makeHome();
    const docs = docsFolder(home);
    shared = join(docs, 'shared.md');
    writeFileSync(shared, 'one\n');
    app = await startEditor({ home, settings: englishSettings() });
  });
  after(async () => app?.close());

  test('the close goes on after the dialogs it raises: Keep Current keeps the window, Reload closes it', async () => {
    // An untitled draft first, then the file with edits that another program overwrites.
    await menu(app.driver, 'File', 'New');
    await typeAtEnd(app.driver, 'draft words');
    await openDocument(app, shared, 'one\n');
    await typeAtEnd(app.driver, 'mine');
    await eventually(async () => (await tabs(app.driver)).every((tab) => tab.dirty));
    writeFileSync(shared, 'theirs\n');
    assert.match(await eventually(() => dialogText(app.driver)), /modified externally/);
    await dialogButton(app.driver, 'Keep Current');
    await eventually(async () => (await dialogText(app.driver)) === null);

    const closeAndDiscardDraft = async () => {
      await clickWhere(app.driver, `return document.querySelector('.wc-close');`);
      assert.match(await eventually(() => dialogText(app.driver)), /Save changes to “Untitled”\?/);
      await dialogButton(app.driver, "Don't save");
      assert.match(await eventually(() => dialogText(app.driver)), /modified externally/);
    };

    await closeAndDiscardDraft();
    await dialogButton(app.driver, 'Keep Current');
    await eventually(async () => (await dialogText(app.driver)) === null);
    await sleep(500);
    assert.equal(await dialogText(app.driver), null, 'no dialog comes back');
    assert.notEqual(programPid(app.home), null);
    assert.equal(await editorText(app.driver), 'one\nmine');

    await closeAndDiscardDraft();
    await dialogButton(app.driver, 'Reload');
    await eventually(() => programPid(app.home) === null);
    assert.equal(readFileSync(shared, 'utf8'), 'theirs\n');
  });
});

describe('Save As carries images along', () => {
  let app;
  let source;
  let target;
  const pixel = (byte) => Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, byte]);
  before(async () => {
    const home = makeHome();
    source = join(home.home, 'a');
    target = join(home.home, 'b');
    mkdirSync(join(source, '.vorlane-assets'), { recursive: true });
    mkdirSync(join(target, '.vorlane-assets'), { recursive: true });
    writeFileSync(join(source, '.vorlane-assets', 'pic.png'), pixel(1));
    writeFileSync(join(target, '.vorlane-assets', 'pic.png'), pixel(2));
    writeFileSync(join(source, 'doc.md'), 'Look: ![pic](.vorlane-assets/pic.png)\n');
    app = await startEditor({ home, settings: englishSettings() });
  });
  after(async () => app?.close());

  test('copies the assets under collision-free names and rewrites the links', async () => {
    await openDocument(app, join(source, 'doc.md'), 'Look: ![pic](.vorlane-assets/pic.png)\n');
    answerDialogs(app.home, join(target, 'doc.md'));
    await menu(app.driver, 'File', 'Save As…');
    await eventually(() => existsSync(join(target, 'doc.md')));
    const assets = readdirSync(join(target, '.vorlane-assets')).sort();
    assert.equal(assets.length, 2);
    assert.deepEqual(readFileSync(join(target, '.vorlane-assets', 'pic.png')), pixel(2));
    const copied = assets.find((name) => name !== 'pic.png');
    assert.deepEqual(readFileSync(join(target, '.vorlane-assets', copied)), pixel(1));
    const saved = readFileSync(join(target, 'doc.md'), 'utf8');
    const link = encodeURIComponent(copied).replace(/\(/g, '%28').replace(/\)/g, '%29');
    assert.equal(saved, `Look: ![pic](.vorlane-assets/${link})\n`);
    assert.deepEqual(readFileSync(join(source, '.vorlane-assets', 'pic.png')), pixel(1));
  });

  test('a link and an image go in through the editor dialogs', async () => {
    await typeAtEnd(app.driver, '\n');
    await menu(app.driver, 'Format', 'Link…');
    await eventually(() => dialogText(app.driver));
    await fillDialogFields(app.driver, ['site', 'example.com']);
    await dialogButton(app.driver, 'OK');
    await menu(app.driver, 'Format', 'Image…');
    await eventually(() => dialogText(app.driver));
    await fillDialogFields(app.driver, ['logo', 'logo.png']);
    await dialogButton(app.driver, 'OK');
    await eventually(async () => /!\[logo\]\(logo\.png\)/.test(await editorText(app.driver)));
    assert.match(await editorText(app.driver), /\[site\]\(https:\/\/example\.com\)/);
  });
});

describe('unsaved work after the program is killed', () => {
  let home;
  let app;
  let docs;
  before(async () => {
    home = makeHome();
    docs = docsFolder(home, { 'named.md': 'on disk\n' });
    app = await startEditor({ home, settings: englishSettings() });
  });
  after(async () => app?.close());

  test('an untitled and a named draft come back at the next start', async () => {
    await menu(app.driver, 'File', 'New');
    await typeAtEnd(app.driver, 'untitled draft');
    await openDocument(app, join(docs, 'named.md'), 'on disk\n');
    await typeAtEnd(app.driver, 'named draft');
    await eventually(async () => (await tabs(app.driver)).every((tab) => tab.dirty));
    // The backup is written 700 ms after the last change; wait until it holds both drafts.
    const session = join(home.env.XDG_CONFIG_HOME, 'com.vorlane.desktop', 'session-v1.json');
    await eventually(() => {
      const text = existsSync(session) ? readFileSync(session, 'utf8') : '';
      return text.includes('untitled draft') && text.includes('named draft');
    }, 20_000);
    const pid = programPid(home);
    assert.ok(pid);
    process.kill(pid, 'SIGKILL');
    await app.close({ keepHome: true });

    app = await startEditor({ home });
    await eventually(async () => (await tabs(app.driver)).length === 2, 15_000);
    const restored = await tabs(app.driver);
    assert.deepEqual(
      restored.map(({ name, dirty }) => ({ name, dirty })),
      [
        { name: 'Untitled', dirty: true },
        { name: 'named.md', dirty: true },
      ],
    );
    // The tabs come back before the active one's editor is built.
    await waitForEditorText(app.driver, 'on disk\nnamed draft');
    await clickWhere(
      app.driver,
      `return document.querySelectorAll('.document-tab [role=tab]')[0];`,
    );
    await waitForEditorText(app.driver, 'untitled draft');
    assert.equal(readFileSync(join(docs, 'named.md'), 'utf8'), 'on disk\n');
  });
});

describe('a long draft typed between backups after the program is killed', () => {
  let home;
  let app;
  before(async () => {
    home = makeHome();
  });
  after(async () => app?.close());

  test('comes back with every change, each backup having carried only the typed part', async () => {
    const docs = docsFolder(home);
    // Long enough that a backup sends a change instead of the whole text.
    const long = 'a line of a long document\n'.repeat(4000);
    writeFileSync(join(docs, 'long.md'), long);
    app = await startEditor({ home, settings: englishSettings() });
    await openDocument(app, join(docs, 'long.md'), long);
    const session = join(home.env.XDG_CONFIG_HOME, 'com.vorlane.desktop', 'session-v1.json');
    const stored = () => (existsSync(session) ? readFileSync(session, 'utf8') : '');
    for (const typed of ['first words', ' and more']) {
      await typeAtEnd(app.driver, typed);
      await eventually(() => stored().includes(typed), 20_000);
    }
    const pid = programPid(home);
    assert.ok(pid);
    process.kill(pid, 'SIGKILL');
    await app.close({ keepHome: true });

    app = await startEditor({ home });
    await eventually(async () => (await tabs(app.driver)).length === 1, 15_000);
    await waitForEditorText(app.driver, `${long}first words and more`);
    assert.deepEqual(
      (await tabs(app.driver)).map(({ name, dirty }) => ({ name, dirty })),
      [{ name: 'long.md', dirty: true }],
    );
  });
});

describe('the window chrome, tabs and welcome page', () => {
  let app;
  let docs;
  let window;
  before(async () => {
    const home = makeHome();
    docs = docsFolder(home, { 'one.md': 'one\n', 'two.md': 'two\n' });
    app = await startEditor({ home, settings: englishSettings() });
    window = await eventually(() => programWindow(programPid(home)));
  });
  after(async () => app?.close());

  test('the welcome page opens the sample document read-only in preview', async () => {
    await clickWhere(
      app.driver,
      `return [...document.querySelectorAll('.welcome-actions button')]
         .find((b) => b.textContent === 'View Sample');`,
    );
    await eventually(async () => /Vorlane 使用指南/.test((await editorText(app.driver)) ?? ''));
    const state = await app.driver.executeScript(
      `const host = document.querySelector('.document-editor-panel:not(.is-inactive) .editor-host');
       return { classes: [...host.classList].filter((c) => c.startsWith('editor-host--')),
                mode: document.querySelector('.status-mode').textContent,
                access: document.querySelector('.document-access-control').getAttribute('aria-label'),
                welcome: document.querySelector('.welcome-panel') !== null };`,
      [],
    );
    assert.deepEqual(state, {
      classes: ['editor-host--preview', 'editor-host--readonly'],
      mode: 'Preview',
      access: 'Edit',
      welcome: false,
    });
    assert.deepEqual(
      (await tabs(app.driver)).map(({ name, dirty }) => ({ name, dirty })),
      [{ name: 'Untitled', dirty: false }],
    );
  });

  test('maximize and restore through the window buttons', async () => {
    await clickWhere(app.driver, `return document.querySelector('.wc-maximize');`);
    await eventually(() => windowState(window).includes('_NET_WM_STATE_MAXIMIZED_VERT'));
    await waitInPage(
      app.driver,
      `() => document.querySelector('.wc-maximize').getAttribute('aria-label') === 'Restore'`,
    );
    await clickWhere(app.driver, `return document.querySelector('.wc-maximize');`);
    await eventually(() => !windowState(window).includes('_NET_WM_STATE_MAXIMIZED_VERT'));
    await waitInPage(
      app.driver,
      `() => document.querySelector('.wc-maximize').getAttribute('aria-label') === 'Maximize'`,
    );
  });

  test('switches tabs with the arrow keys, wrapping around', async () => {
    for (const name of ['one.md', 'two.md']) {
      await openFromMenu(app, join(docs, name));
      await eventually(async () => (await tabs(app.driver)).some((tab) => tab.name === name));
    }
    const active = async () => (await tabs(app.driver)).find((tab) => tab.active).name;
    // The newly selected tab takes the focus on the next frame.
    const focusedTab = () =>
      waitInPage(
        app.driver,
        `() => document.activeElement.getAttribute('role') === 'tab' &&
               document.activeElement.getAttribute('aria-selected') === 'true' &&
               document.activeElement.textContent`,
      );
    assert.equal(await active(), 'two.md');
    await clickWhere(
      app.driver,
      `return document.querySelector('.document-tab.is-active [role=tab]');`,
    );
    await pressKeys(app.driver, Keys.ArrowLeft);
    assert.equal(await focusedTab(), 'one.md');
    await pressKeys(app.driver, Keys.ArrowRight);
    assert.equal(await focusedTab(), 'two.md');
    await pressKeys(app.driver, Keys.ArrowRight);
    assert.equal(await focusedTab(), 'Untitled');
    assert.equal(await active(), 'Untitled');
    await pressKeys(app.driver, Keys.End);
    assert.equal(await focusedTab(), 'two.md');
  });

  test('the free space of the title bar moves the window; menus and buttons do not', async () => {
    const regions = await app.driver.executeScript(
      `const bar = document.querySelector('.titlebar').getBoundingClientRect();
       const y = bar.top + bar.height / 2;
       const menubar = document.querySelector('.menubar').getBoundingClientRect();
       const controls = document.querySelector('.window-controls').getBoundingClientRect();
       const drag = (x) => {
         const region = document.elementFromPoint(x, y).closest('[data-vorlane-drag-region]');
         return region !== null && region.getAttribute('data-vorlane-drag-region') !== 'false';
       };
       return {
         besideMenubar: drag(menubar.right + 8),
         centre: drag(bar.left + bar.width / 2),
         besideButtons: drag(controls.left - 8),
         menuTrigger: drag(menubar.left + 20),
         closeButton: drag(controls.right - 10),
       };`,
      [],
    );
    assert.deepEqual(regions, {
      besideMenubar: true,
      centre: true,
      besideButtons: true,
      menuTrigger: false,
      closeButton: false,
    });
  });

  test('minimizes through its button', async () => {
    // The driver's own click waits for the page's next frame, which a window
    // minimized meanwhile never draws; the button is pressed from a task of
    // its own so the driver is not left waiting.
    await app.driver.executeScript(
      `setTimeout(() => document.querySelector('.wc-minimize').click(), 0);`,
      [],
    );
    // A loaded machine may take its time over the window manager's round trip.
    await eventually(() => windowIsMinimized(window), 30_000);
  });
});
