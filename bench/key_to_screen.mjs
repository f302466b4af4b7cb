// Key to screen at the X server: the program against the minimal WebKitGTK
// program showing the same text in an editable element. build/key_to_screen
// presses each key with XTest and waits for the window's next damage, so
// the figure holds what the page's own key→frame measure leaves out: the
// painting of the frame into the window.
//
// The document is the editor benchmark's 10 KB document with a diagram in
// each section (headings, lists, a table, code, formulas); the caret is at
// the end of its middle paragraph line, in preview mode and then in source
// mode; the minimal program shows the same text with the caret at the end
// of its middle line. Each round starts the minimal program and the program
// in turn (interleaved, so both see the same machine) and types the same
// keys into each, one every 90 ms.
//
//   dbus-run-session -- node bench/key_to_screen.mjs [rounds] [keys]
//
// Prints the median and p95 of each with the ratio of the medians to the
// minimal program's, the median area the first frame after a key painted
// (a frame that paints far more than the line typed in shows where the
// time goes) and the load average. Starts its own Xvfb when no
// display is set.
import { execFileSync, spawn } from 'node:child_process';
import { rmSync, writeFileSync } from 'node:fs';
import { loadavg } from 'node:os';
import { join } from 'node:path';
import { makeHome } from '../e2e/harness.mjs';
import { programPid, startEditor } from '../e2e/editorHelpers.mjs';
import { positionalArguments } from './arguments.mjs';
import { ensureDisplay, gpuPresent } from './display.mjs';
import { launchProgram, loadGenerator } from './launch.mjs';

const [roundsArgument, keysArgument] = positionalArguments();
const rounds = Math.max(1, Number(roundsArgument ?? 3));
const keyCount = Math.max(1, Number(keysArgument ?? 40));
const keyPauseMs = 90;
const documentSize = 10 * 1024;
const tool = new URL('../build/key_to_screen', import.meta.url).pathname;

const quantile = (values, q) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted.length === 0
    ? NaN
    : sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
};
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/** The visible X window of the process `pid`, waiting up to 20 s for it. */
async function windowOf(pid) {
  for (let tries = 0; tries < 200; tries++) {
    try {
      const found = execFileSync('xdotool', ['search', '--onlyvisible', '--pid', String(pid)], {
        encoding: 'utf8',
      }).trim();
      if (found) return found.split('\n')[0];
    } catch {
      // none yet
    }
    await sleep(100);
  }
  throw new Error(`no window of process ${pid}`);
}

/**
 * Types `keyCount` keys into `window`; answers per key the milliseconds to
 * the screen (two seconds for a key whose damage never came) and the area
 * the first frame after it painted (pixels of the damage's bounds).
 */
function typeInto(window) {
  return new Promise((resolve, reject) => {
    const child = spawn(tool, [window, String(keyCount), String(keyPauseMs)], {
      stdio: ['ignore', 'pipe', 'inherit'],
    });
    let output = '';
    child.stdout.on('data', (chunk) => (output += chunk));
    child.on('error', reject);
    child.on('exit', (code) => {
      if (code !== 0) reject(new Error(`key_to_screen exited with ${code}`));
      const keys = output
        .trim()
        .split('\n')
        .map((line) => {
          const [ms, bounds] = line.split(' ');
          const [width, height] = (bounds ?? '0x0').split(/[x+-]/).map(Number);
          return ms === 'timeout'
            ? { ms: 2000, area: 0 }
            : { ms: Number(ms), area: width * height };
        });
      resolve(keys);
    });
  });
}

/** Puts the editor's caret at the end of the middle paragraph line, the editor focused. */
const placeCaret = `
  const content = document.querySelector('.document-editor-panel:not(.is-inactive) .cm-content');
  const view = content && content.cmTile.root.view;
  if (!view) return false;
  const doc = view.state.doc;
  const lines = [];
  for (let i = 1; i <= doc.lines; i++) if (/^[A-Z][a-z]/.test(doc.line(i).text)) lines.push(doc.line(i));
  const line = lines[Math.floor((lines.length - 1) / 2)];
  if (!line) return false;
  view.dispatch({ selection: { anchor: line.to }, scrollIntoView: true });
  view.focus();
  return true;
`;

/** The program's figures: preview mode, then source mode, in one window. */
async function measureProgram(file) {
  const home = makeHome();
  const app = await startEditor({ home, args: [file] });
  try {
    const driver = app.driver;
    const clickWhenThere = async (script) => {
      for (let tries = 0; tries < 200; tries++) {
        const found = await driver.executeScript(script, []);
        if (found) return driver.elementClick(Object.values(found)[0]);
        await sleep(50);
      }
      throw new Error(`not shown: ${script}`);
    };
    // A file opened from the command line starts read-only; make it editable.
    await clickWhenThere(`return document.querySelector('.document-access-control');`);
    const window = await windowOf(programPid(home));
    const figures = {};
    for (const mode of ['preview', 'source']) {
      if (mode === 'source') {
        await driver.performActions([
          {
            type: 'key',
            id: 'keyboard',
            actions: [
              { type: 'keyDown', value: '\uE009' },
              { type: 'keyDown', value: '/' },
              { type: 'keyUp', value: '/' },
              { type: 'keyUp', value: '\uE009' },
            ],
          },
        ]);
        await driver.releaseActions();
        await sleep(1000);
      }
      for (let tries = 0; !(await driver.executeScript(placeCaret, [])); tries++) {
        if (tries > 100) throw new Error('no paragraph line shown');
        await sleep(50);
      }
      await sleep(1500);
      figures[mode] = await typeInto(window);
    }
    return figures;
  } finally {
    await app.close({ keepHome: true });
    try {
      rmSync(home.home, { recursive: true, force: true });
    } catch {
      // left for the system's temporary-folder clean-up
    }
  }
}

/** The minimal program's figures. */
async function measureMinimal(file) {
  const running = await launchProgram('minimal', { args: [file] });
  try {
    const window = await windowOf(running.child.pid);
    await sleep(1500);
    return await typeInto(window);
  } finally {
    await running.stop();
  }
}

const stopDisplay = ensureDisplay();
const folder = makeHome();
try {
  const { generateMarkdown } = await loadGenerator();
  const file = join(folder.home, 'document.md');
  writeFileSync(file, generateMarkdown(documentSize, true));
  const loadBefore = loadavg()[0];
  const rows = { minimal: [], preview: [], source: [] };
  for (let round = 0; round < rounds; round++) {
    rows.minimal.push(...(await measureMinimal(file)));
    const program = await measureProgram(file);
    rows.preview.push(...program.preview);
    rows.source.push(...program.source);
  }
  console.log(
    `Key to screen at the X server (XTest key → XDamage on the window): ${(documentSize / 1024).toFixed(0)} KB document, ${rounds} round(s) of ${keyCount} keys one every ${keyPauseMs} ms${gpuPresent() ? '' : ', software rendering'}; load average ${loadBefore.toFixed(1)} before, ${loadavg()[0].toFixed(1)} after`,
  );
  console.log(
    '  '.padEnd(40) +
      'median'.padStart(10) +
      'p95'.padStart(10) +
      'ratio'.padStart(8) +
      'painted per key'.padStart(18),
  );
  const ms = (keys) => keys.map((key) => key.ms);
  const base = quantile(ms(rows.minimal), 0.5);
  const row = (name, keys) =>
    console.log(
      `  ${name.padEnd(38)}${quantile(ms(keys), 0.5).toFixed(1).padStart(7)} ms${quantile(ms(keys), 0.95).toFixed(1).padStart(7)} ms${(quantile(ms(keys), 0.5) / Math.max(base, 0.1)).toFixed(2).padStart(7)}×${(
        quantile(
          keys.map((key) => key.area),
          0.5,
        ) / 1000
      )
        .toFixed(0)
        .padStart(11)} kpx`,
    );
  row('minimal program, editable text', rows.minimal);
  row('program, preview mode', rows.preview);
  row('program, source mode', rows.source);
  console.log(
    '  aim on an idle machine: each mode ≤ 1.5× the minimal program and its median ≤ 35 ms',
  );
} finally {
  rmSync(folder.home, { recursive: true, force: true });
  stopDisplay();
}
