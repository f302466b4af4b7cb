// Helpers for driving the working editor end to end: start it with its
// settings, wait for the start-up sequence, use the menubar, tabs and
// dialogs as a person would, type into the editor and read the X window's
// own properties, and load the processors the way a busy machine does.
import { execFileSync, spawn } from 'node:child_process';
import { cpus } from 'node:os';
import {
  appendFileSync,
  chmodSync,
  mkdirSync,
  readdirSync,
  readFileSync,
  writeFileSync,
} from 'node:fs';
import { join } from 'node:path';
import { launch, makeHome, program, scaled, waitInPage } from './harness.mjs';

export function settingsPath(home) {
  return join(home.env.XDG_CONFIG_HOME, 'com.vorlane.desktop', 'settings.json');
}

/** Writes settings.json before a launch. */
export function writeSettings(home, settings) {
  const file = settingsPath(home);
  mkdirSync(join(file, '..'), { recursive: true });
  writeFileSync(file, JSON.stringify(settings));
}

/** The selector of the active tab's editor content (the editor of an inactive tab stays in the page). */
export const activeContent = '.document-editor-panel:not(.is-inactive) .cm-content';

/** The Markdown themes' ids, in the order the settings list them (web/settings/markdownThemes.ts). */
export const markdownThemeIds = [
  'pixyll',
  'github',
  'newsprint',
  'whitey',
  'night',
  'lapis',
  'sepia',
  'nord',
  'academic',
  'vue',
  'minimal',
];
/** Settings for an English interface; `preferences` are merged in. */
export function englishSettings(preferences = {}) {
  return { locale: 'en', preferences };
}

/**
 * Launches the program with `settings` (when given) and waits until the
 * start-up sequence has ended (the App root is no longer busy). A start that
 * does not end in time closes the program, its driver and its home before
 * the error goes on.
 */
export async function startEditor({ settings, home = makeHome(), ...options } = {}) {
  if (settings) writeSettings(home, settings);
  const app = await launch({ home, ...options });
  try {
    await waitForStartup(app.driver);
  } catch (error) {
    await app.close().catch(() => undefined);
    throw error;
  }
  return app;
}

export async function waitForStartup(driver) {
  await waitInPage(
    driver,
    `() => { const app = document.querySelector('.app');
             return app && app.getAttribute('aria-busy') === 'false'; }`,
    20_000,
  );
}

/**
 * Makes the "docs" folder in a test home, writes `files` into it (name →
 * text or bytes) and returns its path.
 */
export function docsFolder(home, files = {}) {
  const docs = join(home.home, 'docs');
  mkdirSync(docs, { recursive: true });
  for (const [name, content] of Object.entries(files)) writeFileSync(join(docs, name), content);
  return docs;
}

/** Opens `path` through File › Open…, answering the file dialog with it; does not wait for the document. */
export async function openFromMenu(app, path) {
  answerDialogs(app.home, path);
  await menu(app.driver, 'File', 'Open…');
}

/**
 * Opens `path` through File › Open… and waits until its tab is the active
 * one and then until `probe` (a page predicate) holds. The tab comes first:
 * a probe that the document shown before also satisfies would otherwise
 * pass on that one while the open is still on its way, as it is for a
 * while on a loaded machine.
 */
export async function openAndWaitFor(app, path, probe, timeoutMs = 20_000) {
  await openFromMenu(app, path);
  await waitInPage(
    app.driver,
    `() => document.querySelector('.document-tab [role=tab][aria-selected=true]')?.title === ${JSON.stringify(path)}`,
    timeoutMs,
  );
  await waitInPage(app.driver, probe, timeoutMs);
}

/** Opens `path` through File › Open… and waits until the editor shows `text`. */
export async function openDocument(app, path, text, timeoutMs) {
  await openFromMenu(app, path);
  await waitForEditorText(app.driver, text, timeoutMs);
}

/**
 * A launcher (for `launch({ binary })`) running the program under strace,
 * which traces nothing but the `syscall` calls on `path` and holds those
 * that strace's `when` counts for `heldMs` each. strace counts per thread
 * ("1" is the first such call in each thread, "1..2" the first two), and
 * reads and saves share a pool of worker threads, so pick a call that only
 * the work to be held makes.
 */
function programHoldingCalls(home, path, syscall, when, heldMs) {
  const launcher = join(home.home, `hold-${syscall}.sh`);
  writeFileSync(
    launcher,
    `#!/bin/sh\nexec strace -f --seccomp-bpf -qq -o /dev/null -P '${path}' -e trace=${syscall} ` +
      `-e inject=${syscall}:delay_enter=${heldMs * 1000}:when=${when} '${program}' "$@"\n`,
  );
  chmodSync(launcher, 0o755);
  return launcher;
}

/** Holds the openat() calls of `path` that `when` counts (per thread): reads and saves alike. */
export function programHoldingOpens(home, path, when, heldMs) {
  return programHoldingCalls(home, path, 'openat', when, heldMs);
}

/**
 * Holds a save of `path` for `heldMs` before its first byte changes: a save
 * in place begins its write lease with an fcntl() on the file it opened,
 * which no read of the program makes. Only a thread's first such call is
 * held, so a second save in the same worker thread runs unheld.
 */
export function programHoldingSaves(home, path, heldMs) {
  return programHoldingCalls(home, path, 'fcntl', '1', heldMs);
}

/** Queues answers for the next native dialogs (paths, null, or any value for a message). */
export function answerDialogs(home, ...answers) {
  appendFileSync(home.queue, answers.map((answer) => JSON.stringify(answer) + '\n').join(''));
}

async function elementOf(driver, script, args = []) {
  const element = await driver.executeScript(script, args);
  if (!element) throw new Error(`no element for ${script}`);
  return Object.values(element)[0];
}

/** Clicks the element the script returns, through WebDriver (real pointer events). */
export async function clickWhere(driver, script, args = []) {
  await driver.elementClick(await elementOf(driver, script, args));
}

/**
 * Waits for the element the predicate finds, then clicks it. An element
 * found while it is still being laid out (or drawn anew) is "not
 * interactable" for a moment: the click is tried again, on the element
 * found afresh, until the deadline.
 */
export async function clickWhenShown(driver, script, args = [], timeoutMs = 10_000) {
  const deadline = Date.now() + scaled(timeoutMs);
  for (;;) {
    const element = await driver.executeScript(script, args);
    if (element) {
      try {
        return await driver.elementClick(Object.values(element)[0]);
      } catch (error) {
        const retry = /not interactable|stale element/i.test(String(error?.message ?? error));
        if (!retry || Date.now() > deadline) throw error;
      }
    }
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${script}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

/** Opens a menubar group by its label and presses the entry with the given label. */
export async function menu(driver, group, entry) {
  await clickWhere(
    driver,
    `return [...document.querySelectorAll('.menubar-trigger')].find((b) => b.textContent === arguments[0]);`,
    [group],
  );
  await clickWhenShown(
    driver,
    `return [...document.querySelectorAll('.menubar-dropdown .menubar-item')]
       .find((b) => b.querySelector('.menubar-item-label').textContent === arguments[0]);`,
    [entry],
  );
}

/** Presses a button of the open dialog by its text. */
export async function dialogButton(driver, text) {
  await clickWhenShown(
    driver,
    `return [...document.querySelectorAll('.modal-backdrop button')]
       .find((b) => b.textContent.trim() === arguments[0]);`,
    [text],
  );
}

/** The shown dialog's text, or null. */
export async function dialogText(driver) {
  return driver.executeScript(
    `const modal = document.querySelector('.modal-backdrop .modal');
     return modal ? modal.textContent : null;`,
    [],
  );
}

/**
 * File › Save, then waits until the save has answered: the active tab is
 * clean and its editor is editable (keys pressed after it belong to the
 * next save, not this one).
 */
export async function saveAndWait(driver) {
  await menu(driver, 'File', 'Save');
  await waitInPage(
    driver,
    `() => { const tab = document.querySelector('.document-tab [aria-selected=true]')?.closest('.document-tab');
             const content = document.querySelector('${activeContent}');
             return tab && !tab.querySelector('.document-tab-dirty') && content && content.contentEditable === 'true'; }`,
  );
}

/** Waits for a toast whose text matches `pattern` (a RegExp source), and returns its text. */
export async function waitForToast(driver, pattern, timeoutMs) {
  return waitInPage(
    driver,
    `() => { const t = document.querySelector('.toast');
             return t && new RegExp(${JSON.stringify(pattern)}).test(t.textContent) && t.textContent; }`,
    timeoutMs,
  );
}

/** The tabs as { name, path, dirty, active }. */
export async function tabs(driver) {
  return driver.executeScript(
    `return [...document.querySelectorAll('.document-tab')].map((tab) => {
       const button = tab.querySelector('[role=tab]');
       return {
         name: tab.querySelector('.document-tab-name').textContent,
         path: button.title,
         dirty: tab.querySelector('.document-tab-dirty') !== null,
         active: button.getAttribute('aria-selected') === 'true',
       };
     });`,
    [],
  );
}

/**
 * The active editor's document text. In preview mode the lines show rendered
 * Markdown, so the text is read from the editor's own state (its content
 * element's view), with the shown lines as a fallback.
 */
export async function editorText(driver) {
  return driver.executeScript(
    `const content = document.querySelector('${activeContent}');
     if (!content) return null;
     const tile = content.cmTile;
     const view = tile && tile.root && tile.root.view;
     if (view && view.state) return view.state.doc.toString();
     return [...content.querySelectorAll('.cm-line')].map((l) => l.textContent).join('\\n');`,
    [],
  );
}

/** Waits until the active editor shows `text`. */
export async function waitForEditorText(driver, text, timeoutMs = 10_000) {
  const deadline = Date.now() + scaled(timeoutMs);
  let last;
  for (;;) {
    last = await editorText(driver);
    if (last === text) return;
    if (Date.now() > deadline) {
      throw new Error(`editor shows ${JSON.stringify(last)}, not ${JSON.stringify(text)}`);
    }
    await new Promise((r) => setTimeout(r, 100));
  }
}

/** Puts the caret at the end of the active editor's text and types `text`. */
export async function typeAtEnd(driver, text) {
  // The editor's code loads on first use: wait for it.
  await waitInPage(driver, `() => document.querySelector('${activeContent}')`);
  const content = await elementOf(driver, `return document.querySelector('${activeContent}');`);
  // Click a line of text, never the middle of the content: in preview mode a
  // block widget may lie there, and a press on a widget selects the block.
  const line = await elementOf(
    driver,
    `const content = document.querySelector('${activeContent}');
     return content.querySelector(':scope > .cm-line') ?? content;`,
  );
  await driver.elementClick(line);
  await driver.performActions([
    {
      type: 'key',
      id: 'keyboard',
      actions: [
        { type: 'keyDown', value: '\uE009' },
        { type: 'keyDown', value: '\uE010' },
        { type: 'keyUp', value: '\uE010' },
        { type: 'keyUp', value: '\uE009' },
      ],
    },
  ]);
  await driver.releaseActions();
  await driver.elementSendKeys(content, text);
}

/** Presses keys (WebDriver key values) on whatever has the focus. */
export async function pressKeys(driver, ...keys) {
  const actions = [];
  for (const key of keys) actions.push({ type: 'keyDown', value: key });
  for (const key of [...keys].reverse()) actions.push({ type: 'keyUp', value: key });
  await driver.performActions([{ type: 'key', id: 'keyboard', actions }]);
  await driver.releaseActions();
}

export const Keys = {
  ArrowLeft: '\uE012',
  ArrowRight: '\uE014',
  Home: '\uE011',
  End: '\uE010',
  Control: '\uE009',
};

/** The program's process id: the one running build/vorlane with this home. */
export function programPid(home) {
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const command = readFileSync(`/proc/${entry}/cmdline`, 'utf8').split('\0')[0];
      if (command !== program) continue;
      const environment = readFileSync(`/proc/${entry}/environ`, 'utf8').split('\0');
      if (environment.includes(`HOME=${home.home}`)) return Number(entry);
    } catch {
      // the process went away meanwhile
    }
  }
  return null;
}

function xprop(...args) {
  return execFileSync('xprop', args, { encoding: 'utf8' });
}

/** The X window of the program with this process id. */
export function programWindow(pid) {
  const list = xprop('-root', '_NET_CLIENT_LIST').match(/0x[0-9a-f]+/g) ?? [];
  for (const id of list) {
    const owner = xprop('-id', id, '_NET_WM_PID').match(/= (\d+)/);
    if (owner && Number(owner[1]) === pid) return id;
  }
  return null;
}

/** The window's title as the window manager sees it (_NET_WM_NAME). */
export function windowTitle(id) {
  const match = xprop('-id', id, '_NET_WM_NAME').match(/= "(.*)"\s*$/);
  return match ? JSON.parse(`"${match[1]}"`) : null;
}

/** The window's _NET_WM_STATE atoms. */
export function windowState(id) {
  const text = xprop('-id', id, '_NET_WM_STATE');
  return text.includes('=')
    ? text
        .split('=')[1]
        .split(',')
        .map((atom) => atom.trim())
    : [];
}

/**
 * Whether the window manager holds the window iconified: either hint is
 * enough, since a loaded window manager may set one a moment before the other.
 */
export function windowIsMinimized(id) {
  if (windowState(id).includes('_NET_WM_STATE_HIDDEN')) return true;
  return /window state: Iconic/.test(xprop('-id', id, 'WM_STATE'));
}

/** Fills the open dialog's text fields in order, as typing would (React sees an input event). */
export async function fillDialogFields(driver, values) {
  await driver.executeScript(
    `const inputs = document.querySelectorAll('.modal input');
     const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
     arguments[0].forEach((value, i) => {
       setValue.call(inputs[i], value);
       inputs[i].dispatchEvent(new Event('input', { bubbles: true }));
     });`,
    [values],
  );
}

/**
 * Polls `probe` (a plain function) until it answers truthy. Like every wait
 * here, the time-out is an idle machine's, scaled by VORLANE_E2E_WAIT_SCALE.
 */
export async function eventually(probe, timeoutMs = 10_000) {
  const deadline = Date.now() + scaled(timeoutMs);
  for (;;) {
    let value;
    try {
      value = await probe();
    } catch {
      value = undefined;
    }
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${probe}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

/** Starts a busy loop on every processor (and as many again); answers the function that stops them. */
export function cpuLoad() {
  const loops = Array.from({ length: 2 * cpus().length }, () =>
    spawn(process.execPath, ['-e', 'for (;;) {}'], { stdio: 'ignore' }),
  );
  return () => {
    for (const loop of loops) loop.kill();
  };
}
