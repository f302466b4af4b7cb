// Typing benchmark on the real program: opens a generated Markdown document
// from the command line, makes it editable, and measures keystroke-to-next-
// frame latency while typing near its start at a human pace, with
// everything the App does around the editor (status bar, outline, session
// backup, external-change checks, the window's shortcut keys). Each size
// runs in its own launch; by default a 10 KB document beside a 5 MB one,
// with the ratio of their figures, so that work per key that grows with the
// document shows. Prints median and 95th percentile. Starts its own Xvfb
// when no display is set.
//
//   dbus-run-session -- node bench/app_typing.mjs [keys] [size-in-bytes ...]
//
// (a private session bus, so the desktop services the program starts end
// with the run).
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { build } from 'esbuild';
import { makeHome } from '../e2e/harness.mjs';
import { startEditor } from '../e2e/editorHelpers.mjs';
import { gpuPresent, startXvfb } from './display.mjs';

const keys = Number(process.argv[2] ?? 80);
const sizeArgs = process.argv.slice(3).map(Number);
const documentSizes = sizeArgs.length > 0 ? sizeArgs : [10 * 1024, 5 * 1024 * 1024];
const keyPauseMs = 90;

/** The editor benchmark's document generator, compiled for Node. */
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

const quantile = (sorted, q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];

let xvfb;
if (!process.env.DISPLAY) {
  const started = startXvfb();
  xvfb = started.xvfb;
  process.env.DISPLAY = started.display;
}

/** Types `keys` keys into a document of `documentSize` bytes; answers the sorted latencies. */
async function measure(generateMarkdown, documentSize) {
  let app;
  try {
    const home = makeHome();
    const file = join(home.home, 'large.md');
    writeFileSync(file, generateMarkdown(documentSize));
    app = await startEditor({ home, args: [file] });
    const driver = app.driver;
    const element = async (script) => Object.values(await driver.executeScript(script, []))[0];

    // A file opened from the command line starts read-only; make it editable.
    await driver.elementClick(
      await element(`return document.querySelector('.document-access-control');`),
    );
    await driver.elementClick(
      await element(
        `return document.querySelector('.document-editor-panel:not(.is-inactive) .cm-content');`,
      ),
    );
    await new Promise((r) => setTimeout(r, 1500));
    await driver.executeScript(
      `window.__keyFrames = [];
       document.addEventListener('keydown', () => {
         const start = performance.now();
         requestAnimationFrame(() => {
           const channel = new MessageChannel();
           channel.port1.onmessage = () => window.__keyFrames.push(performance.now() - start);
           channel.port2.postMessage(0);
         });
       }, true);`,
      [],
    );
    const actions = [];
    for (let i = 0; i < keys; i++) {
      const key = 'typing at a human pace '[i % 23];
      actions.push(
        { type: 'keyDown', value: key },
        { type: 'keyUp', value: key },
        { type: 'pause', duration: keyPauseMs },
      );
    }
    await driver.performActions([{ type: 'key', id: 'keyboard', actions }]);
    await new Promise((r) => setTimeout(r, 1000));
    return (await driver.executeScript('return window.__keyFrames', [])).sort((a, b) => a - b);
  } finally {
    // Desktop services started for the run may still hold a mount in its home;
    // a leftover temporary folder is no reason to lose the figures.
    await app?.close({ keepHome: true });
    try {
      if (app) rmSync(app.home.home, { recursive: true, force: true });
    } catch {
      // left for the system's temporary-folder clean-up
    }
  }
}

const ms = (value) => `${value.toFixed(1)} ms`;
const sizeText = (bytes) =>
  bytes >= 1048576 ? `${(bytes / 1048576).toFixed(1)} MB` : `${(bytes / 1024).toFixed(0)} KB`;

try {
  const { generateMarkdown } = await loadGenerator();
  const results = [];
  for (const documentSize of documentSizes) {
    const samples = await measure(generateMarkdown, documentSize);
    const figures = {
      size: documentSize,
      median: quantile(samples, 0.5),
      p95: quantile(samples, 0.95),
    };
    results.push(figures);
    console.log(
      `App typing benchmark: ${sizeText(documentSize)} document, ${samples.length} keys, one every ${keyPauseMs} ms${gpuPresent() ? '' : ', software rendering'}`,
    );
    console.log(
      `  keystroke→frame median ${ms(figures.median)}, p95 ${ms(figures.p95)}, max ${ms(samples[samples.length - 1])}; aim: p95 < 16 ms`,
    );
  }
  if (results.length > 1) {
    const [small, ...larger] = results;
    for (const large of larger) {
      console.log(
        `  ${sizeText(large.size)} / ${sizeText(small.size)}: median ×${(large.median / small.median).toFixed(2)}, p95 ×${(large.p95 / small.p95).toFixed(2)}`,
      );
    }
  }
} finally {
  xvfb?.kill();
}
