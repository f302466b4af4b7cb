// Settings benchmark on the real program: with a generated document open in
// source mode (10 KB, then 5 MB, each in its own launch), it measures the
// settings dialog's first and second opening (the settings key pressed to
// the first frame that shows it), then the time from a change of the font
// size, the tab size and the line numbers on the dialog to the next frame.
// A change that rebuilt editors or re-rendered every panel would grow with
// the document; the ratio line shows how much it does. Prints medians.
// Starts its own Xvfb when no display is set.
//
//   dbus-run-session -- node bench/settings_apply.mjs [rounds] [size-in-bytes ...]
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { build } from 'esbuild';
import { makeHome, waitInPage } from '../e2e/harness.mjs';
import { englishSettings, startEditor } from '../e2e/editorHelpers.mjs';
import { gpuPresent, ensureDisplay } from './display.mjs';

const rounds = Number(process.argv[2] ?? 12);
const sizeArgs = process.argv.slice(3).map(Number);
const documentSizes = sizeArgs.length > 0 ? sizeArgs : [10 * 1024, 5 * 1024 * 1024];

async function loadGenerator() {
  const out = join(mkdtempSync(join(tmpdir(), 'vorlane-bench-gen-')), 'generate.mjs');
  await build({
    entryPoints: [new URL('./editor/generate.ts', import.meta.url).pathname],
    outfile: out,
    format: 'esm',
    logLevel: 'warning',
  });
  return import(out);
}

const stopDisplay = ensureDisplay();

// In-page helpers: the time from a start mark to the first frame after it,
// and the settings key pressed as the keyboard would.
const pageHelpers = `
  window.__afterFrame = (start) => new Promise((done) =>
    requestAnimationFrame(() => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => done(performance.now() - start);
      channel.port2.postMessage(0);
    }));
  window.__press = (key, code, ctrl) => window.dispatchEvent(new KeyboardEvent('keydown',
    { key, code, ctrlKey: ctrl, bubbles: true, cancelable: true }));
  window.__twoFrames = () => new Promise((done) =>
    requestAnimationFrame(() => requestAnimationFrame(() => done())));
`;

/** Opens the dialog with its key; answers the time to the first frame showing it. */
const openDialogScript = `
  const done = arguments[arguments.length - 1];
  (async () => {
    const start = performance.now();
    window.__press(',', 'Comma', true);
    while (!document.querySelector('.settings-panel')) {
      await new Promise((r) => requestAnimationFrame(r));
    }
    done(await window.__afterFrame(start));
  })();`;

/**
 * Makes `rounds` changes with the given kind ("fontSize", "tabSize",
 * "lineNumbers") on the open Editor page; answers each change's time to the
 * next frame.
 */
const changeScript = `
  const [kind, rounds, done] = arguments;
  (async () => {
    const labels = { fontSize: 'Font Size', tabSize: 'Tab Size', lineNumbers: 'Line Numbers' };
    const values = { fontSize: ['16', '17'], tabSize: ['4', '2'] };
    const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
    const times = [];
    for (let i = 0; i < rounds; i++) {
      const control = document.querySelector('.settings-content [aria-label="' + labels[kind] + '"]');
      await window.__twoFrames();
      const start = performance.now();
      if (kind === 'lineNumbers') {
        control.click();
      } else {
        setValue.call(control, values[kind][i % 2]);
        control.dispatchEvent(new Event('input', { bubbles: true }));
      }
      times.push(await window.__afterFrame(start));
    }
    done(times);
  })();`;

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};
const ms = (value) => `${value.toFixed(1)} ms`;
const sizeText = (bytes) =>
  bytes >= 1048576 ? `${(bytes / 1048576).toFixed(1)} MB` : `${(bytes / 1024).toFixed(0)} KB`;

async function measure(generateMarkdown, documentSize) {
  let app;
  try {
    const home = makeHome();
    const file = join(home.home, 'document.md');
    writeFileSync(file, generateMarkdown(documentSize));
    app = await startEditor({ home, args: [file], settings: englishSettings() });
    const driver = app.driver;
    const element = async (script) => Object.values(await driver.executeScript(script, []))[0];
    // Opened from the command line it is read-only; make it editable and show its source.
    await driver.elementClick(
      await element(`return document.querySelector('.document-access-control');`),
    );
    await waitInPage(
      driver,
      `() => document.querySelector('.document-editor-panel:not(.is-inactive) .cm-content')`,
      60_000,
    );
    await driver.executeScript(pageHelpers, []);
    await driver.executeScript(`window.__press('/', 'Slash', true);`, []);
    await waitInPage(
      driver,
      `() => !document.querySelector('.document-editor-panel:not(.is-inactive) .editor-host--preview')`,
      60_000,
    );
    await new Promise((r) => setTimeout(r, 1500));

    const openings = [];
    for (let i = 0; i < 2; i++) {
      openings.push(await driver.executeAsyncScript(openDialogScript, []));
      await driver.executeScript(`window.__press('Escape', 'Escape', false);`, []);
      await waitInPage(driver, `() => !document.querySelector('.settings-panel')`);
    }
    await driver.executeAsyncScript(openDialogScript, []);
    await driver.executeScript(
      `[...document.querySelectorAll('.settings-nav-item')][2].click();`,
      [],
    );
    await waitInPage(
      driver,
      `() => document.querySelector('.settings-content [aria-label="Tab Size"]')`,
    );
    const changes = {};
    for (const kind of ['fontSize', 'tabSize', 'lineNumbers']) {
      changes[kind] = median(await driver.executeAsyncScript(changeScript, [kind, rounds]));
    }
    return { size: documentSize, openings, changes };
  } finally {
    await app?.close({ keepHome: true });
    try {
      if (app) rmSync(app.home.home, { recursive: true, force: true });
    } catch {
      // left for the system's temporary-folder clean-up
    }
  }
}

try {
  const { generateMarkdown } = await loadGenerator();
  console.log(
    `Settings benchmark: ${rounds} changes of each kind, document in source mode${gpuPresent() ? '' : ', software rendering'}`,
  );
  const results = [];
  for (const size of documentSizes) {
    const result = await measure(generateMarkdown, size);
    results.push(result);
    const { openings, changes } = result;
    console.log(
      `  ${sizeText(size)}: dialog open ${ms(openings[0])} first, ${ms(openings[1])} second; ` +
        `change→frame median: font size ${ms(changes.fontSize)}, tab size ${ms(changes.tabSize)}, line numbers ${ms(changes.lineNumbers)}`,
    );
  }
  if (results.length > 1) {
    const [small, ...larger] = results;
    for (const large of larger) {
      const ratio = (kind) => (large.changes[kind] / small.changes[kind]).toFixed(2);
      console.log(
        `  ${sizeText(large.size)} / ${sizeText(small.size)}: font size ×${ratio('fontSize')}, tab size ×${ratio('tabSize')}, line numbers ×${ratio('lineNumbers')}; aim: within ×2`,
      );
    }
  }
} finally {
  stopDisplay();
}
