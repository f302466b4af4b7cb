// The page's foundation on the real program: the bootstrap with its platform
// class, language and themes from settings.json, the toast, and a colour
// theme that survives a restart in settings.json and local storage.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { launch, makeHome, waitInPage } from './harness.mjs';
import { eventually } from './editorHelpers.mjs';

const rendered = `() => performance.getEntriesByName('vorlane:app-rendered').length > 0`;

function settingsFile(home) {
  return join(home.env.XDG_CONFIG_HOME, 'com.vorlane.desktop', 'settings.json');
}

function writeSettings(home, value) {
  const file = settingsFile(home);
  mkdirSync(join(file, '..'), { recursive: true });
  writeFileSync(file, JSON.stringify(value));
}

const readSettings = (home) => JSON.parse(readFileSync(settingsFile(home), 'utf8'));

describe('a start with English and a dark theme in settings.json', () => {
  let app;
  const stored = {
    locale: 'en',
    appearance: { colorTheme: 'dark', markdownTheme: 'ink' },
    preferences: { fontSize: '18' },
  };
  before(async () => {
    const home = makeHome();
    writeSettings(home, stored);
    app = await launch({ home });
    await waitInPage(app.driver, rendered);
  });
  after(async () => app?.close());

  test('boots with the platform class, the language and both themes', async () => {
    const root = await app.driver.executeScript(
      `const root = document.documentElement;
       return {
         classes: [...root.classList].filter((c) => c.startsWith('platform-')),
         lang: root.lang,
         theme: root.dataset.theme,
         mdTheme: root.dataset.mdTheme,
         fontSize: root.style.getPropertyValue('--editor-font-size'),
         copy: localStorage.getItem('vorlane.bootstrapTheme'),
         mdCopy: localStorage.getItem('vorlane.bootstrapMarkdownTheme'),
         shellBackground: getComputedStyle(document.querySelector('.main')).backgroundColor,
       };`,
      [],
    );
    assert.deepEqual(root, {
      classes: ['platform-linux'],
      lang: 'en',
      theme: 'dark',
      mdTheme: 'github',
      fontSize: '18px',
      copy: 'dark',
      // The next start's first frame is painted in it as well (a retired id
      // as its replacement).
      mdCopy: 'github',
      // The Markdown theme recolours the window: github's dark editor background.
      shellBackground: 'rgb(13, 17, 23)',
    });
  });

  test('records the start-up marks in order', async () => {
    const times = await app.driver.executeScript(
      `return ['vorlane:bootstrap-start', 'vorlane:settings-ready', 'vorlane:app-rendered',
               'vorlane:bootstrap-to-render', 'vorlane:first-frame']
         .map((name) => performance.getEntriesByName(name).length);`,
      [],
    );
    assert.deepEqual(times, [1, 1, 1, 1, 1]);
  });

  test('keeps the stored settings and writes the language at start', async () => {
    // The App writes its preferences back in normalised form at every start.
    const settings = await eventually(() => {
      const read = readSettings(app.home);
      return read.preferences?.wordWrap === 'on' && read;
    });
    assert.equal(settings.locale, stored.locale);
    assert.deepEqual(settings.appearance, stored.appearance);
    assert.equal(settings.preferences.fontSize, '18');
  });

  test('shows an in-page notice as the one toast', async () => {
    await app.driver.executeScript(
      `window.dispatchEvent(new CustomEvent('vorlane:toast', { detail: { message: 'first' } }));
       window.dispatchEvent(new CustomEvent('vorlane:toast',
         { detail: { message: 'Could not search this document', kind: 'error' } }));`,
      [],
    );
    const toast = await waitInPage(
      app.driver,
      `() => { const t = document.querySelectorAll('.toast');
               return t.length === 1 && { cls: t[0].className, text: t[0].textContent,
                 role: t[0].getAttribute('role'), z: getComputedStyle(t[0]).zIndex }; }`,
    );
    assert.deepEqual(toast, {
      cls: 'toast toast-error',
      text: 'Could not search this document',
      role: 'alert',
      z: '300',
    });
  });

  test('never lets the web view show its own context menu', async () => {
    const prevented = await app.driver.executeScript(
      `const event = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
       document.querySelector('.app-body').dispatchEvent(event);
       return event.defaultPrevented;`,
      [],
    );
    assert.equal(prevented, true);
  });
});

describe('a colour theme written through the settings store', () => {
  let home;
  let app;
  before(async () => {
    home = makeHome();
    app = await launch({ home });
    await waitInPage(app.driver, rendered);
  });
  after(async () => app?.close());

  test('is migrated from local storage into settings.json once', async () => {
    // The first page writes its preferences back in a chain of saves, the
    // last one holding them all. A reload while the chain runs would let the
    // old page's remaining saves (made without the migrated theme) land
    // after the new page's, so the reload waits for the chain's end.
    await eventually(
      () => 'externalOpenReadOnly' in (readSettings(home).preferences ?? {}),
      20_000,
    );
    // An older version kept the theme in local storage; the next page load
    // moves it into the settings file and refreshes the first-paint copy.
    await app.driver.executeScript(`localStorage.setItem('parvex.theme', 'dark');`, []);
    await app.driver.refresh();
    await waitInPage(app.driver, rendered);
    const page = await app.driver.executeScript(
      `return { theme: document.documentElement.dataset.theme,
                legacy: localStorage.getItem('parvex.theme'),
                copy: localStorage.getItem('vorlane.bootstrapTheme') };`,
      [],
    );
    assert.deepEqual(page, { theme: 'dark', legacy: null, copy: 'dark' });
    await eventually(() => readSettings(home).appearance?.colorTheme === 'dark');
  });

  test('survives a restart in settings.json and local storage', async () => {
    await app.close({ keepHome: true });
    app = await launch({ home });
    await waitInPage(app.driver, rendered);
    const page = await app.driver.executeScript(
      `return { theme: document.documentElement.dataset.theme,
                copy: localStorage.getItem('vorlane.bootstrapTheme'),
                lang: document.documentElement.lang };`,
      [],
    );
    assert.deepEqual(page, { theme: 'dark', copy: 'dark', lang: 'zh-CN' });
    const settings = readSettings(home);
    assert.deepEqual(settings.appearance, { colorTheme: 'dark' });
    assert.equal(settings.locale, 'zh');
  });
});
