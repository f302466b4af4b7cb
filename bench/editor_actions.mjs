// Formatting benchmark in WebKitGTK: opens a generated 5 MB and a 10 KB
// Markdown document in the editor (the bench/editor page, wired like the
// application) and times the script of two menu actions on each: "bold" on
// a word and "orderedList" on 200 lines, in source and preview mode. The
// 10 KB figures in the same run are the baseline for the 5 MB ones. Then
// the conversion of 2 MB of pasted HTML to Markdown beside 10 KB.
//
//   node bench/editor_actions.mjs [runs-per-action] [size-in-bytes]
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import react from '@vitejs/plugin-react';
import { build } from 'vite';
import WebDriver from 'webdriver';
import { miniBrowser, serve, startBrowserDriver } from './miniBrowser.mjs';

const rounds = Number(process.argv[2] ?? 40);
const documentSize = Number(process.argv[3] ?? 5 * 1024 * 1024);
const baselineSize = 10 * 1024;
const settleMs = Number(process.env.BENCH_SETTLE_MS ?? 2000);
const benchDir = new URL('./editor/', import.meta.url).pathname;

const quantile = (values, q) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
};
const ms = (value) => `${value.toFixed(2)} ms`;

const outDir = mkdtempSync(join(tmpdir(), 'vorlane-actions-bench-'));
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
  const call = (expression, ...args) =>
    driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       Promise.resolve((${expression})(...Array.from(arguments).slice(0, -1))).then(done, (e) => done({ error: String(e) }));`,
      args,
    );

  console.log(
    `Formatting benchmark: script time per action, ${rounds} runs each (median, p95), ${(documentSize / 1048576).toFixed(1)} MB against ${baselineSize / 1024} KB`,
  );
  for (const mode of ['source', 'preview']) {
    const figures = {};
    for (const size of [baselineSize, documentSize]) {
      await driver.navigateTo(pageUrl);
      const opened = await call(
        '(size, mode) => window.__bench.open(size, mode, false)',
        size,
        mode,
      );
      if (opened.error) throw new Error(opened.error);
      const result = await call(
        '(n, settle) => window.__benchActions.measure(n, settle)',
        rounds,
        settleMs,
      );
      if (result.error) throw new Error(result.error);
      figures[size] = result;
    }
    for (const action of ['bold', 'orderedList']) {
      const large = figures[documentSize][action];
      const small = figures[baselineSize][action];
      const ratio = quantile(large, 0.5) / Math.max(quantile(small, 0.5), 0.001);
      console.log(
        `  ${mode} mode, ${action === 'bold' ? '"bold" on a word' : '"orderedList" on 200 lines'}: ${(documentSize / 1048576).toFixed(1)} MB median ${ms(quantile(large, 0.5))}, p95 ${ms(quantile(large, 0.95))}; 10 KB median ${ms(quantile(small, 0.5))}, p95 ${ms(quantile(small, 0.95))}; ratio ${ratio.toFixed(2)}`,
      );
    }
  }
  await driver.navigateTo(pageUrl);
  for (const size of [10 * 1024, 2 * 1024 * 1024]) {
    const pasted = await call('(size) => window.__benchActions.pasteHtml(size)', size);
    if (pasted.error) throw new Error(pasted.error);
    console.log(
      `  pasted HTML to Markdown, ${(pasted.htmlLength / 1024).toFixed(0)} KB of HTML: ${ms(pasted.ms)}`,
    );
  }
} finally {
  await driver?.deleteSession().catch(() => undefined);
  browserDriver.stop();
  server.close();
  rmSync(outDir, { recursive: true, force: true });
}
