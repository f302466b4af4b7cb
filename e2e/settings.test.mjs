// The settings dialog on the real program: its search, and every control
// storing its value in settings.json and taking effect at once (the
// language, the editor's variables, the status bar, the sidebar tab, the
// new-document metadata, the themes, and a stylesheet picked through the
// file dialog reaching the editor).
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { waitInPage } from './harness.mjs';
import {
  answerDialogs,
  clickWhere,
  clickWhenShown,
  englishSettings,
  eventually,
  Keys,
  pressKeys,
  settingsPath,
  startEditor,
  waitForToast,
} from './editorHelpers.mjs';

function stored(home) {
  try {
    return JSON.parse(readFileSync(settingsPath(home), 'utf8'));
  } catch {
    return {};
  }
}

const pref = (home, name) => stored(home).preferences?.[name];

async function openSettings(driver) {
  if (await driver.executeScript(`return !!document.querySelector('.settings-panel');`, [])) return;
  await pressKeys(driver, Keys.Control, ',');
  await waitInPage(driver, `() => document.querySelector('.settings-panel')`);
}

async function showCategory(driver, label) {
  await openSettings(driver);
  await clickWhenShown(
    driver,
    `return [...document.querySelectorAll('.settings-nav-item')].find((b) => b.textContent === arguments[0]);`,
    [label],
  );
  await waitInPage(
    driver,
    `() => document.querySelector('.settings-nav-item.active')?.textContent === ${JSON.stringify(label)}`,
  );
}

const control = (selector) =>
  `return document.querySelector('.settings-content ${selector}[aria-label="' + arguments[0] + '"]');`;

/** The row's control, scrolled to the middle of the page. */
async function shown(driver, selector, label) {
  const element = await driver.executeScript(
    `const element = document.querySelector('.settings-content ${selector}[aria-label="' + arguments[0] + '"]');
     element?.scrollIntoView({ block: 'center' });
     return element;`,
    [label],
  );
  if (!element) throw new Error(`no ${selector} "${label}"`);
  return Object.values(element)[0];
}

async function toggle(driver, label) {
  await driver.elementClick(await shown(driver, '[role=switch]', label));
}

/** Picks an option of a native select as a person would (React sees the change). */
async function choose(driver, label, value) {
  await driver.executeScript(
    `const select = document.querySelector('.settings-content select[aria-label="' + arguments[0] + '"]');
     const setValue = Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set;
     setValue.call(select, arguments[1]);
     select.dispatchEvent(new Event('change', { bubbles: true }));`,
    [label, value],
  );
}

/** Replaces a field's text by typing, as a person would. */
async function typeInto(driver, label, text) {
  const element = await shown(driver, 'input', label);
  await driver.elementClick(element);
  await pressKeys(driver, Keys.Control, 'a');
  await driver.elementSendKeys(element, text);
}

const rootStyle = (driver, name) =>
  driver.executeScript(`return document.documentElement.style.getPropertyValue(arguments[0]);`, [
    name,
  ]);

const navLabels = (driver) =>
  driver.executeScript(
    `return [...document.querySelectorAll('.settings-nav-item')].map((b) => b.textContent);`,
    [],
  );

describe('the settings dialog', () => {
  let app;
  before(async () => {
    app = await startEditor({ settings: englishSettings() });
    // An editor to follow the changes.
    await pressKeys(app.driver, Keys.Control, 'n');
    await waitInPage(
      app.driver,
      `() => document.querySelector('.document-editor-panel .cm-content')`,
    );
  });
  after(async () => app?.close());

  test('search leaves the matching categories, or says that none matches', async () => {
    const { driver } = app;
    await showCategory(driver, 'General');
    const search = Object.values(
      await driver.executeScript(`return document.querySelector('.settings-search');`, []),
    )[0];
    await driver.elementSendKeys(search, 'zoom');
    await eventually(async () => (await navLabels(driver)).join() === 'Editor,Shortcuts');
    await driver.elementSendKeys(search, 'qqq');
    await eventually(async () => (await navLabels(driver)).length === 0);
    assert.equal(
      await driver.executeScript(
        `return document.querySelector('.settings-empty').textContent;`,
        [],
      ),
      'No matching settings',
    );
    await driver.elementClick(search);
    await pressKeys(driver, Keys.Control, 'a');
    await pressKeys(driver, '\uE003');
    await eventually(async () => (await navLabels(driver)).length === 8);
    await pressKeys(driver, '\uE00C');
    await waitInPage(driver, `() => !document.querySelector('.settings-panel')`);
  });

  test('every switch, select and field stores its value at once', async () => {
    const { driver, home } = app;
    const rows = [
      [
        'General',
        () => choose(driver, 'Files Opened from Outside', 'edit'),
        'externalOpenReadOnly',
        'off',
      ],
      ['General', () => toggle(driver, 'Reopen Last Folder'), 'restoreLastFolder', 'off'],
      [
        'General',
        () => toggle(driver, 'Add Document Folder to Workspace'),
        'autoAddDocumentFolder',
        'on',
      ],
      ['General', () => toggle(driver, 'Reopen Last File'), 'restoreLastFile', 'off'],
      ['General', () => toggle(driver, 'Confirm Before Discarding'), 'confirmDiscard', 'off'],
      ['General', () => toggle(driver, 'Confirm Before Deleting'), 'confirmDelete', 'off'],
      ['General', () => typeInto(driver, 'Recent Files', '20'), 'recentFilesLimit', '20'],
      [
        'Workspace',
        () => choose(driver, 'Default Sidebar Tab', 'recent'),
        'defaultSidebarTab',
        'recent',
      ],
      [
        'Editor',
        () => choose(driver, 'Default Editor Mode', 'source'),
        'defaultEditorMode',
        'source',
      ],
      ['Editor', () => typeInto(driver, 'Line Height', '2'), 'lineHeight', '2'],
      ['Editor', () => choose(driver, 'Text Font', 'serif'), 'fontFamily', 'serif'],
      [
        'Editor',
        () => choose(driver, 'Monospace Font', 'jetbrains'),
        'monoFontFamily',
        'jetbrains',
      ],
      ['Editor', () => typeInto(driver, 'Editor Zoom', '120'), 'editorZoom', '120'],
      ['Editor', () => choose(driver, 'Editor Width', 'wide'), 'editorWidthPreset', 'wide'],
      ['Editor', () => typeInto(driver, 'Focus Mode Width', '50'), 'focusMaxWidth', '50'],
      ['Editor', () => toggle(driver, 'Word Wrap'), 'wordWrap', 'off'],
      ['Editor', () => toggle(driver, 'Spell Check'), 'spellCheck', 'on'],
      ['Editor', () => typeInto(driver, 'Typewriter Padding', '30'), 'typewriterPadding', '30'],
    ];
    for (const [category, change, name, value] of rows) {
      await showCategory(driver, category);
      await change();
      await eventually(() => pref(home, name) === value).catch(() => {
        throw new Error(`${name} is ${pref(home, name)}, not ${value}`);
      });
    }
    assert.equal(await rootStyle(driver, '--editor-line-height'), '2');
    assert.equal(await rootStyle(driver, '--editor-max-width'), '80rem');
    assert.equal(await rootStyle(driver, '--editor-focus-max-width'), '50rem');
    assert.equal(await rootStyle(driver, '--typewriter-padding'), '30vh');
    assert.match(await rootStyle(driver, '--editor-mono-font'), /^JetBrains Mono/);
  });

  test('font size: "20" typed over the old size is kept and takes effect; 9 goes back on blur', async () => {
    const { driver, home } = app;
    const fieldValue = () =>
      driver.executeScript(`${control('input').slice(0, -1)}.value;`, ['Font Size']);
    await showCategory(driver, 'Editor');
    await typeInto(driver, 'Font Size', '20');
    await eventually(() => pref(home, 'fontSize') === '20');
    await eventually(async () => (await rootStyle(driver, '--editor-font-size')) === '20px');
    await typeInto(driver, 'Font Size', '9');
    assert.equal(await fieldValue(), '9');
    await clickWhere(driver, `return document.querySelector('.settings-page-title');`);
    await eventually(async () => (await fieldValue()) === '20');
    assert.equal(pref(home, 'fontSize'), '20');
  });

  test('line numbers and tab size reach an open editor at once', async () => {
    const { driver, home } = app;
    await showCategory(driver, 'Editor');
    await choose(driver, 'Default Editor Mode', 'source');
    // A new document opens in source mode.
    await pressKeys(driver, '\uE00C');
    await waitInPage(driver, `() => !document.querySelector('.settings-panel')`);
    await pressKeys(driver, Keys.Control, 'n');
    const content = `document.querySelector('.document-editor-panel:not(.is-inactive) .cm-content')`;
    await waitInPage(driver, `() => ${content}`);
    await showCategory(driver, 'Editor');
    await toggle(driver, 'Line Numbers');
    await typeInto(driver, 'Tab Size', '4');
    await eventually(() => pref(home, 'lineNumbers') === 'on' && pref(home, 'tabSize') === '4');
    await waitInPage(
      driver,
      `() => document.querySelector('.document-editor-panel:not(.is-inactive) .cm-lineNumbers') &&
             /tab-size: 4/.test(${content}.getAttribute('style'))`,
    );
  });

  test('the status bar, the sidebar and its tab follow at once', async () => {
    const { driver, home } = app;
    await showCategory(driver, 'Appearance');
    await toggle(driver, 'Show Status Bar');
    await eventually(async () =>
      driver.executeScript(`return !document.querySelector('.statusbar');`, []),
    );
    assert.equal(pref(home, 'showStatusBar'), 'off');

    await showCategory(driver, 'Workspace');
    await choose(driver, 'Default Sidebar Tab', 'outline');
    await eventually(
      async () =>
        (await driver.executeScript(
          `return document.querySelector('.sidebar-tab.is-active')?.textContent;`,
          [],
        )) === 'Outline',
    );
    await eventually(() => stored(home).workspace?.sidebarTab === 'outline');
    assert.equal(pref(home, 'defaultSidebarTab'), 'outline');

    await toggle(driver, 'Show Sidebar');
    await eventually(async () =>
      driver.executeScript(`return !document.querySelector('.sidebar');`, []),
    );
    await eventually(() => pref(home, 'sidebarVisible') === 'off');
    await toggle(driver, 'Show Sidebar');
    await eventually(async () =>
      driver.executeScript(`return !!document.querySelector('.sidebar');`, []),
    );
  });

  test('the colour and Markdown themes apply at once', async () => {
    const { driver, home } = app;
    await showCategory(driver, 'Appearance');
    await clickWhere(
      driver,
      `return [...document.querySelectorAll('.theme-picker-card')].find((c) => c.textContent.endsWith('Dark'));`,
    );
    await eventually(async () =>
      driver.executeScript(`return document.documentElement.dataset.theme === 'dark';`, []),
    );
    await clickWhere(
      driver,
      `return [...document.querySelectorAll('.markdown-theme-picker .theme-picker-card')]
         .find((c) => c.querySelector('.theme-picker-label').textContent === 'Nord');`,
    );
    await eventually(async () =>
      driver.executeScript(`return document.documentElement.dataset.mdTheme === 'nord';`, []),
    );
    await eventually(
      () =>
        stored(home).appearance?.colorTheme === 'dark' &&
        stored(home).appearance?.markdownTheme === 'nord',
    );
  });

  test('new-document metadata: the switch says so and frees the fields', async () => {
    const { driver, home } = app;
    await showCategory(driver, 'Document');
    const disabled = (label) =>
      driver.executeScript(`${control('input').slice(0, -1)}.disabled;`, [label]);
    assert.equal(await disabled('Title Field'), true);
    await toggle(driver, 'Add Metadata to New Documents');
    await waitForToast(driver, 'New documents will start with metadata');
    await eventually(async () => (await disabled('Title Field')) === false);
    await typeInto(driver, 'Title Field', 'My Title');
    await typeInto(driver, 'Author Field', 'Me');
    await eventually(
      () =>
        pref(home, 'newDocumentMetadata') === 'on' &&
        pref(home, 'metadataTitle') === 'My Title' &&
        pref(home, 'metadataAuthor') === 'Me',
    );
  });

  test('a stylesheet chosen in the file dialog reaches the editor, and Clear removes it', async () => {
    const { driver, home } = app;
    const css = join(home.home, 'mine.css');
    writeFileSync(css, '.cm-content { letter-spacing: 3px; }\n');
    await showCategory(driver, 'Appearance');
    answerDialogs(home, css);
    await clickWhere(
      driver,
      `return [...document.querySelectorAll('.settings-text-btn')].find((b) => b.textContent === 'Choose CSS File…');`,
    );
    await eventually(async () =>
      driver.executeScript(
        `return document.querySelector('.settings-file-name')?.textContent === 'mine.css';`,
        [],
      ),
    );
    assert.equal(stored(home).appearance?.customCssPath, css);
    await eventually(async () =>
      driver.executeScript(
        `const style = document.querySelector('.document-editor-panel:not(.is-inactive) .editor-host #parvex-custom-css');
         return !!style && style.textContent.includes('letter-spacing: 3px');`,
        [],
      ),
    );
    await clickWhere(
      driver,
      `return [...document.querySelectorAll('.settings-text-btn')].find((b) => b.textContent === 'Clear');`,
    );
    await eventually(async () =>
      driver.executeScript(`return !document.querySelector('#parvex-custom-css');`, []),
    );
    await eventually(() => stored(home).appearance?.customCssPath === undefined);
  });

  test('the language changes every text at once', async () => {
    const { driver, home } = app;
    await showCategory(driver, 'General');
    await choose(driver, 'Language', 'zh');
    await eventually(async () => (await navLabels(driver))[0] === '通用');
    await eventually(async () =>
      driver.executeScript(
        `return [...document.querySelectorAll('.menubar-trigger')][0].textContent === '文件';`,
        [],
      ),
    );
    assert.equal(stored(home).locale, 'zh');
    await choose(driver, '界面语言', 'en');
    await eventually(async () => (await navLabels(driver))[0] === 'General');
  });
});

describe('settings the program cannot use', () => {
  const gone = '/nonexistent/folder/gone.css';
  let app;
  before(async () => {
    app = await startEditor({
      settings: {
        ...englishSettings({ shortcuts: '{not json', fontSize: '99' }),
        appearance: { customCssPath: gone },
      },
    });
  });
  after(async () => app?.close());

  test('give the defaults without a word; the dialog opens and shows the stored path', async () => {
    const { driver, home } = app;
    await showCategory(driver, 'Appearance');
    assert.deepEqual(
      await driver.executeScript(
        `const name = document.querySelector('.settings-file-name');
         return name && [name.textContent, name.title];`,
        [],
      ),
      ['gone.css', gone],
    );
    await showCategory(driver, 'Editor');
    assert.equal(
      await driver.executeScript(`${control('input').slice(0, -1)}.value;`, ['Font Size']),
      '15',
    );
    await showCategory(driver, 'Shortcuts');
    assert.equal(
      await driver.executeScript(
        `return document.querySelector('.settings-shortcut-recorder[aria-label="Save"]').textContent;`,
        [],
      ),
      'Ctrl+S',
    );
    assert.equal(
      await driver.executeScript(`return !!document.querySelector('.toast');`, []),
      false,
    );
    assert.equal(pref(home, 'shortcuts'), '{not json');
    assert.equal(stored(home).appearance.customCssPath, gone);
  });
});
