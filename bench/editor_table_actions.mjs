// Table benchmark in WebKitGTK (the engine of the program's web view): for
// a 5 MB and a 10 KB document, each with a 30-row table in its middle, in
// the same run: the script time of the editor actions "tableAlignCenter"
// and "tableRowBelow" in source mode, of caret moves around the table in
// preview mode, and keystroke-to-next-frame latency while moving through the
// table's cells with the arrow keys and while typing in a cell. The 10 KB
// figures are the baseline the 5 MB ones compare with.
//
// The page is built from bench/editor_tables with Vite and shown in
// WebKitGTK's MiniBrowser under WebKitWebDriver (keys are real, trusted key
// events). Starts its own Xvfb when no display is set.
//
//   node bench/editor_table_actions.mjs [keys-per-scenario]
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import react from '@vitejs/plugin-react';
import { build } from 'vite';
import WebDriver from 'webdriver';
import { miniBrowser, serve, startBrowserDriver } from './miniBrowser.mjs';

const keysPerScenario = Number(process.argv[2] ?? 60);
const actionRuns = 20;
const keyPauseMs = 90;
const benchDir = new URL('./editor_tables/', import.meta.url).pathname;
const sizes = [
  { name: '5 MB', bytes: 5 * 1024 * 1024 },
  { name: '10 KB', bytes: 10 * 1024 },
];

const quantile = (values, q) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))] ?? NaN;
};
const ms = (value) => `${value.toFixed(2)} ms`;

function keyActions(keys) {
  const actions = [];
  for (const key of keys) {
    actions.push(
      { type: 'keyDown', value: key },
      { type: 'keyUp', value: key },
      { type: 'pause', duration: keyPauseMs },
    );
  }
  return [{ type: 'key', id: 'keyboard', actions }];
}

const outDir = mkdtempSync(join(tmpdir(), 'vorlane-table-bench-'));
await build({
  configFile: false,
  root: benchDir,
  base: './',
  logLevel: 'warn',
  plugins: [react()],
  build: { outDir, emptyOutDir: true, target: 'safari16', chunkSizeWarningLimit: 8192 },
});
const server = await serve(outDir);
const browserDriver = await startBrowserDriver();
let driver;
try {
  driver = await WebDriver.newSession({
    hostname: '127.0.0.1',
    port: browserDriver.port,
    logLevel: 'warn',
    capabilities: {
      browserName: 'MiniBrowser',
      'wdio:enforceWebDriverClassic': true,
      'webkitgtk:browserOptions': { binary: miniBrowser, args: ['--automation'] },
    },
  });
  await driver.setWindowRect(null, null, 1280, 900).catch(() => undefined);
  const pageUrl = `http://127.0.0.1:${server.address().port}/index.html`;
  const call = async (expression, ...args) => {
    const result = await driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       Promise.resolve((${expression})(...Array.from(arguments).slice(0, -1))).then(done, (e) => done({ error: String(e) }));`,
      args,
    );
    if (result && result.error) throw new Error(result.error);
    return result;
  };
  const open = async (bytes, mode) => {
    await driver.navigateTo(pageUrl);
    return call('(size, mode) => window.__tables.open(size, mode)', bytes, mode);
  };
  const recordKeys = async (keys) => {
    await call('() => window.__tables.startRecording()');
    await driver.performActions(keyActions(keys));
    await driver.releaseActions();
    return call('() => window.__tables.stopRecording()');
  };

  console.log(
    `Table benchmark: a 30-row table in the middle of each document; ${actionRuns} runs per action, ${keysPerScenario} keys per typing scenario, one key every ${keyPauseMs} ms`,
  );
  const rows = {};
  const put = (label, size, text) => {
    rows[label] ??= {};
    rows[label][size] = text;
  };
  for (const size of sizes) {
    const source = await open(size.bytes, 'source');
    if (process.env.BENCH_DIAGNOSE) await call('() => { window.__diag = []; }');
    for (const action of ['tableAlignCenter', 'tableRowBelow']) {
      const result = await call(
        '(name, runs) => window.__tables.action(name, runs)',
        action,
        actionRuns,
      );
      put(
        `"${action}" script time, source mode`,
        size.name,
        `${ms(result.ms)} (table found ${result.found}/${actionRuns})`,
      );
    }
    if (process.env.BENCH_DIAGNOSE) console.log(await call('() => window.__diag'));
    const preview = await open(size.bytes, 'preview');
    put(
      'caret move around the table, script time, preview mode',
      size.name,
      ms(await call('() => window.__tables.caretScript()')),
    );
    await call('() => window.__tables.caretBeforeTable()');
    const moves = await recordKeys(new Array(34).fill('\uE015'));
    const left = await call('() => window.__tables.focusPlace()');
    put(
      'ArrowDown through the table, keystroke→frame, preview mode',
      size.name,
      `median ${ms(quantile(moves, 0.5))}, p95 ${ms(quantile(moves, 0.95))} (${moves.length} keys, ended in ${left})`,
    );
    if (!(await call('() => window.__tables.focusMiddleCell()')))
      throw new Error('no table cell took the focus');
    const before = await call('() => window.__tables.tableText()');
    const text = 'cell text typed here ';
    const typed = await recordKeys(
      Array.from({ length: keysPerScenario }, (_, i) => text[i % text.length]),
    );
    const after = await call('() => window.__tables.tableText()');
    put(
      'typing in a table cell, keystroke→frame, preview mode',
      size.name,
      `median ${ms(quantile(typed, 0.5))}, p95 ${ms(quantile(typed, 0.95))}, max ${ms(Math.max(...typed))} (${typed.length} keys, document ${after.length > before.length ? 'updated' : 'NOT updated'})`,
    );
    console.log(
      `  ${size.name}: ${source.lines} lines; table parsed ${ms(source.parsedAfterMs)} after opening in source mode, ${ms(preview.parsedAfterMs)} in preview mode`,
    );
  }
  for (const [label, bySize] of Object.entries(rows)) {
    console.log(`  ${label}:`);
    for (const size of sizes) console.log(`    ${size.name.padEnd(6)} ${bySize[size.name]}`);
  }
} finally {
  await driver?.deleteSession().catch(() => undefined);
  browserDriver.stop();
  server.close();
  rmSync(outDir, { recursive: true, force: true });
}
