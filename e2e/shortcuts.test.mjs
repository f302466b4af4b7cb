// The window's shortcut keys on the real program: the document keys, the
// view keys and zoom at the ends of its range, the rule that an open dialog
// keeps the keys, and changing a shortcut on the settings dialog's
// shortcuts page (refusals, storing, using it, Escape, reset), a stored map
// that breaks the rules, and the shortcuts list after a change.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { invoke, makeHome, shownDialogs, waitInPage } from './harness.mjs';
import {
  answerDialogs,
  clickWhenShown,
  clickWhere,
  dialogButton,
  dialogText,
  docsFolder,
  englishSettings,
  eventually,
  Keys,
  menu,
  openDocument,
  pressKeys,
  settingsPath,
  startEditor,
  tabs,
  typeAtEnd,
  waitForEditorText,
  waitForToast,
} from './editorHelpers.mjs';

const Shift = '\uE008';
const Escape = '\uE00C';
const KeypadPlus = '\uE025';
const F = (n) => String.fromCharCode(0xe030 + n);
const { Control } = Keys;

function storedPreferences(home) {
  try {
    return JSON.parse(readFileSync(settingsPath(home), 'utf8')).preferences ?? {};
  } catch {
    return {};
  }
}

const storedShortcuts = (home) => JSON.parse(storedPreferences(home).shortcuts ?? '{}');

const appClass = (driver) =>
  driver.executeScript(`return document.querySelector('.app').className;`, []);

/** Opens the settings dialog with its key and shows the shortcuts page. */
async function openShortcutsPage(driver) {
  await pressKeys(driver, Control, ',');
  await clickWhenShown(
    driver,
    `return [...document.querySelectorAll('.settings-nav-item')].find((b) => b.textContent === 'Shortcuts');`,
  );
  await waitInPage(driver, `() => document.querySelector('.settings-shortcut-recorder')`);
}

const recorderText = (driver, label) =>
  driver.executeScript(
    `return document.querySelector('.settings-shortcut-recorder[aria-label="' + arguments[0] + '"]').textContent;`,
    [label],
  );

const clickRecorder = (driver, label) =>
  clickWhere(
    driver,
    `return document.querySelector('.settings-shortcut-recorder[aria-label="' + arguments[0] + '"]');`,
    [label],
  );

const shortcutError = (driver) =>
  driver.executeScript(
    `const e = document.querySelector('.settings-shortcut-error'); return e ? e.textContent : null;`,
    [],
  );

async function closeSettings(driver) {
  await clickWhere(driver, `return document.querySelector('.settings-toolbar .settings-close');`);
  await waitInPage(driver, `() => !document.querySelector('.settings-panel')`);
}

describe('the window shortcuts', () => {
  let app;
  let docs;
  before(async () => {
    const home = makeHome();
    docs = docsFolder(home, { 'a.md': '# A\n' });
    app = await startEditor({ home, settings: englishSettings({ editorZoom: '140' }) });
  });
  after(async () => app?.close());

  test('Ctrl+O opens, Ctrl+S saves the last keystroke, Ctrl+W asks and closes, Ctrl+Shift+T reopens', async () => {
    const { driver, home } = app;
    const path = join(docs, 'a.md');
    answerDialogs(home, path);
    await pressKeys(driver, Control, 'o');
    await waitForEditorText(driver, '# A\n');
    await typeAtEnd(driver, 'b');
    await pressKeys(driver, Control, 's');
    await eventually(() => readFileSync(path, 'utf8') === '# A\nb');
    await eventually(async () => !(await tabs(driver)).find((tab) => tab.active).dirty);

    await typeAtEnd(driver, 'c');
    await pressKeys(driver, Control, 'w');
    assert.match(await eventually(() => dialogText(driver)), /Save changes to “a\.md”\?/);
    await dialogButton(driver, "Don't save");
    await eventually(async () => !(await tabs(driver)).some((tab) => tab.name === 'a.md'));

    // The reopened tab comes back as it was closed.
    await pressKeys(driver, Control, Shift, 't');
    await eventually(async () => (await tabs(driver)).some((tab) => tab.name === 'a.md'));
    await waitForEditorText(driver, '# A\nbc');
    assert.equal(readFileSync(path, 'utf8'), '# A\nb');
  });

  // A typed key reaches the document's store only after its frame is drawn:
  // Ctrl+S pressed in the same burst of keys, before that frame, saves it too.
  test('Ctrl+S right after a key, before its frame, saves that key', async () => {
    const { driver } = app;
    const path = join(docs, 'burst.md');
    writeFileSync(path, 'burst\n');
    await openDocument(app, path, 'burst\n');
    await typeAtEnd(driver, 'x');
    await driver.performActions([
      {
        type: 'key',
        id: 'keyboard',
        actions: [
          { type: 'keyDown', value: 'y' },
          { type: 'keyUp', value: 'y' },
          { type: 'keyDown', value: Control },
          { type: 'keyDown', value: 's' },
          { type: 'keyUp', value: 's' },
          { type: 'keyUp', value: Control },
        ],
      },
    ]);
    await driver.releaseActions();
    await eventually(() => readFileSync(path, 'utf8') === 'burst\nxy');
    await eventually(async () => !(await tabs(driver)).find((tab) => tab.active).dirty);
  });

  test('F8 and F9 switch focus and typewriter mode on and off', async () => {
    const { driver } = app;
    for (const [key, mode] of [
      [F(8), 'focus-mode'],
      [F(9), 'typewriter-mode'],
    ]) {
      await pressKeys(driver, key);
      await eventually(async () => (await appClass(driver)).includes(mode));
      await pressKeys(driver, key);
      await eventually(async () => !(await appClass(driver)).includes(mode));
    }
  });

  test('F11 switches full screen on and off', async () => {
    const { driver } = app;
    await pressKeys(driver, F(11));
    await eventually(async () => (await invoke(driver, 'plugin:window|is_fullscreen')).ok === true);
    await pressKeys(driver, F(11));
    await eventually(
      async () => (await invoke(driver, 'plugin:window|is_fullscreen')).ok === false,
    );
  });

  test('the zoom keys step by 10 and stop at 150 and 80', async () => {
    const { driver, home } = app;
    const zoomIs = (value) =>
      eventually(
        async () =>
          storedPreferences(home).editorZoom === String(value) &&
          (await driver.executeScript(
            `return document.documentElement.style.getPropertyValue('--editor-zoom');`,
            [],
          )) === String(value / 100),
      );
    await zoomIs(140);
    const steps = [
      [[Control, Shift, '='], 150],
      [[Control, '-'], 140],
      [[Control, KeypadPlus], 150],
      [[Control, '='], 150],
      [[Control, KeypadPlus], 150],
    ];
    for (let i = 0; i < 7; i++) steps.push([[Control, '-'], 150 - 10 * (i + 1)]);
    steps.push([[Control, '-'], 80]);
    for (const [keys, zoom] of steps) {
      await pressKeys(driver, ...keys);
      await zoomIs(zoom);
    }
  });

  test('with the settings dialog open, Ctrl+S does nothing', async () => {
    const { driver, home } = app;
    const before = (await tabs(driver)).length;
    await pressKeys(driver, Control, 'n');
    await eventually(async () => {
      const shown = await tabs(driver);
      return shown.length === before + 1 && shown.find((tab) => tab.active).path === 'Untitled';
    });
    await typeAtEnd(driver, 'untitled text');
    await pressKeys(driver, Control, ',');
    await waitInPage(driver, `() => document.querySelector('.settings-panel')`);
    await pressKeys(driver, Control, 's');
    await pressKeys(driver, Escape);
    await waitInPage(driver, `() => !document.querySelector('.settings-panel')`);
    // The save asked now is the first: Ctrl+S with the dialog open asked nothing.
    answerDialogs(home, null);
    await pressKeys(driver, Control, 's');
    await eventually(() => shownDialogs(home).some((dialog) => dialog.kind === 'save'));
    assert.equal(shownDialogs(home).filter((dialog) => dialog.kind === 'save').length, 1);
  });
});

describe('changing shortcuts on the settings dialog', () => {
  let app;
  before(async () => {
    app = await startEditor({ settings: englishSettings() });
  });
  after(async () => app?.close());

  test('Control alone is refused and recording goes on; Ctrl+J is then stored and used', async () => {
    const { driver, home } = app;
    await openShortcutsPage(driver);
    await clickRecorder(driver, 'Open File');
    assert.equal(await recorderText(driver, 'Open File'), 'Press a shortcut…');
    await pressKeys(driver, Control);
    await eventually(
      async () =>
        (await shortcutError(driver)) === 'Use Ctrl, Command, or Alt, or an F1–F12 function key',
    );
    assert.equal(await recorderText(driver, 'Open File'), 'Press a shortcut…');
    await pressKeys(driver, Control, 'j');
    await eventually(async () => (await recorderText(driver, 'Open File')) === 'Ctrl+J');
    assert.equal(await shortcutError(driver), null);
    await eventually(() => storedShortcuts(home).open === 'Mod+J');
    await closeSettings(driver);

    answerDialogs(home, null);
    await pressKeys(driver, Control, 'j');
    await eventually(() => shownDialogs(home).some((dialog) => dialog.kind === 'open'));
  });

  test('Shift+A, Ctrl+S and Ctrl+B are refused with their reasons, F7 is taken, Escape stops', async () => {
    const { driver, home } = app;
    await openShortcutsPage(driver);
    await clickRecorder(driver, 'Focus Mode');
    for (const [keys, error] of [
      [[Shift, 'a'], 'Use Ctrl, Command, or Alt, or an F1–F12 function key'],
      [[Control, 's'], 'This shortcut is already assigned to “Save”'],
      [[Control, 'b'], 'This shortcut is already assigned to “Bold”'],
    ]) {
      await pressKeys(driver, ...keys);
      await eventually(async () => (await shortcutError(driver)) === error);
      assert.equal(await recorderText(driver, 'Focus Mode'), 'Press a shortcut…');
    }
    await pressKeys(driver, F(7));
    await eventually(async () => (await recorderText(driver, 'Focus Mode')) === 'F7');
    await eventually(() => storedShortcuts(home).focusMode === 'F7');

    await clickRecorder(driver, 'Save');
    await pressKeys(driver, Escape);
    await eventually(async () => (await recorderText(driver, 'Save')) === 'Ctrl+S');
    assert.equal(await shortcutError(driver), null);
    assert.ok(
      await driver.executeScript(`return !!document.querySelector('.settings-panel');`, []),
    );
    await closeSettings(driver);

    await pressKeys(driver, F(8));
    await pressKeys(driver, F(7));
    await eventually(async () => (await appClass(driver)).includes('focus-mode'));
    await pressKeys(driver, F(7));
    await eventually(async () => !(await appClass(driver)).includes('focus-mode'));
  });

  test('the shortcuts list shows the changed keys', async () => {
    const { driver } = app;
    await menu(driver, 'Help', 'Keyboard Shortcuts');
    const keysOf = (label) =>
      driver.executeScript(
        `const row = [...document.querySelectorAll('.shortcuts-row')]
           .find((r) => r.querySelector('.shortcuts-label').textContent === arguments[0]);
         return row ? row.querySelector('.shortcuts-kbd').textContent : null;`,
        [label],
      );
    await eventually(async () => (await keysOf('Open File')) === 'Ctrl+J');
    assert.equal(await keysOf('Focus Mode'), 'F7');
    assert.equal(await keysOf('Bold'), 'Ctrl+B');
    await pressKeys(driver, Escape);
    await waitInPage(driver, `() => !document.querySelector('.shortcuts-modal')`);
  });

  test('the menubar shows the changed keys beside their entries', async () => {
    const { driver } = app;
    const shownKey = async (group, label) => {
      await clickWhere(
        driver,
        `return [...document.querySelectorAll('.menubar-trigger')].find((b) => b.textContent === arguments[0]);`,
        [group],
      );
      const key = await waitInPage(
        driver,
        `() => { const item = [...document.querySelectorAll('.menubar-dropdown .menubar-item')]
                   .find((b) => b.querySelector('.menubar-item-label').textContent === ${JSON.stringify(label)});
                 return item && item.querySelector('.menubar-shortcut')?.textContent; }`,
      );
      await pressKeys(driver, Escape);
      await waitInPage(driver, `() => !document.querySelector('.menubar-dropdown')`);
      return key;
    };
    assert.equal(await shownKey('File', 'Open…'), 'Ctrl+J');
    assert.equal(await shownKey('View', 'Focus Mode'), 'F7');
    assert.equal(await shownKey('File', 'Save'), 'Ctrl+S');
  });

  test('reset puts back the defaults and says so', async () => {
    const { driver, home } = app;
    await openShortcutsPage(driver);
    await clickWhere(
      driver,
      `return [...document.querySelectorAll('.settings-text-btn')].find((b) => b.textContent === 'Reset to Defaults');`,
    );
    await waitForToast(driver, 'Shortcuts reset to defaults');
    assert.equal(await recorderText(driver, 'Open File'), 'Ctrl+O');
    await eventually(
      () => storedShortcuts(home).open === 'Mod+O' && storedShortcuts(home).focusMode === 'F8',
    );
    await closeSettings(driver);
  });
});

describe('a stored map with a reserved and a clashing key', () => {
  const stored = JSON.stringify({ save: 'Mod+C', new: 'Mod+O', find: 'Mod+E' });
  let app;
  before(async () => {
    app = await startEditor({ settings: englishSettings({ shortcuts: stored }) });
  });
  after(async () => app?.close());

  test('loads with their defaults, keeps the valid change and rewrites nothing', async () => {
    const { driver, home } = app;
    await openShortcutsPage(driver);
    assert.equal(await recorderText(driver, 'Save'), 'Ctrl+S');
    assert.equal(await recorderText(driver, 'New Document'), 'Ctrl+N');
    assert.equal(await recorderText(driver, 'Open File'), 'Ctrl+O');
    assert.equal(await recorderText(driver, 'Find'), 'Ctrl+E');
    await closeSettings(driver);
    // The start writes its preferences back; the shortcuts stay as stored.
    await eventually(() => storedPreferences(home).fontSize !== undefined);
    assert.equal(storedPreferences(home).shortcuts, stored);
  });
});

describe('the preview and source key changed to another', () => {
  let app;
  before(async () => {
    const shortcuts = JSON.stringify({ toggleMode: 'Mod+M' });
    app = await startEditor({ settings: englishSettings({ shortcuts }) });
  });
  after(async () => app?.close());

  const mode = (driver) =>
    driver.executeScript(`return document.querySelector('.status-mode')?.textContent ?? null;`, []);

  test('switches on the new key only; the old one does nothing in the editor', async () => {
    const { driver } = app;
    await pressKeys(driver, Control, 'n');
    await typeAtEnd(driver, 'text');
    await waitForEditorText(driver, 'text');
    const before = await mode(driver);
    assert.ok(before === 'Preview' || before === 'Source', `mode shown: ${before}`);
    const other = before === 'Preview' ? 'Source' : 'Preview';
    // Were the old key still bound, the new one would switch back.
    await pressKeys(driver, Control, '/');
    await pressKeys(driver, Control, 'm');
    await pressKeys(driver, 'z');
    await waitForEditorText(driver, 'textz');
    await eventually(async () => (await mode(driver)) === other);
    await pressKeys(driver, Control, '/');
    await pressKeys(driver, 'y');
    await waitForEditorText(driver, 'textzy');
    assert.equal(await mode(driver), other);
  });
});
