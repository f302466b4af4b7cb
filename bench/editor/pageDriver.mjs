// The driver's side of the editor benchmark page (bench/editor): builds the
// page with Vite, serves it on loopback and shows it in WebKitGTK's
// MiniBrowser under WebKitWebDriver (keys are real, trusted key events; a
// private X server when there is no display). Every editor-page benchmark
// runs through `withEditorPage`, so they all time the same page the same way.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import react from '@vitejs/plugin-react';
import { build } from 'vite';
import WebDriver from 'webdriver';
import { miniBrowser, serve, startBrowserDriver } from '../miniBrowser.mjs';

const pageDir = new URL('./', import.meta.url).pathname;

/** The value at quantile `q` (0..1) of `values`; NaN for none. */
export const quantile = (values, q) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))] ?? NaN;
};

/** WebDriver key actions: each key pressed and released, then `pauseMs` of quiet. */
export function keyActions(keys, pauseMs) {
  const actions = [];
  for (const key of keys) {
    actions.push(
      { type: 'keyDown', value: key },
      { type: 'keyUp', value: key },
      { type: 'pause', duration: pauseMs },
    );
  }
  return [{ type: 'key', id: 'keyboard', actions }];
}

/**
 * Builds and serves the page, starts the browser and runs `body(page)`;
 * everything started is stopped again, also when `body` throws. `page`:
 * - `load()` loads the page afresh (an empty editor page);
 * - `call(expression, ...args)` runs the page function `expression` with
 *   `args` and resolves to its (awaited) result; a thrown error or a
 *   result `{ error }` rejects with that error;
 * - `press(keys, pauseMs)` sends real key presses, `pauseMs` apart;
 * - `recordKeys(keys, pauseMs)` does so while the page records
 *   keystroke-to-next-frame latencies, and resolves to them (ms).
 */
export async function withEditorPage(body) {
  const outDir = mkdtempSync(join(tmpdir(), 'vorlane-editor-bench-'));
  let server;
  let browserDriver;
  let driver;
  try {
    await build({
      configFile: false,
      root: pageDir,
      base: './',
      logLevel: 'warn',
      plugins: [react()],
      build: { outDir, emptyOutDir: true, target: 'safari16', chunkSizeWarningLimit: 8192 },
    });
    server = await serve(outDir);
    browserDriver = await startBrowserDriver();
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
    const press = async (keys, pauseMs) => {
      await driver.performActions(keyActions(keys, pauseMs));
      await driver.releaseActions();
    };
    return await body({
      load: () => driver.navigateTo(pageUrl),
      call,
      press,
      async recordKeys(keys, pauseMs) {
        await call('() => window.__bench.startRecording()');
        await press(keys, pauseMs);
        return call('() => window.__bench.stopRecording()');
      },
    });
  } finally {
    await driver?.deleteSession().catch(() => undefined);
    browserDriver?.stop();
    server?.close();
    rmSync(outDir, { recursive: true, force: true });
  }
}
