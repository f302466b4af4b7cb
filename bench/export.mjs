// Export benchmark in WebKitGTK (the engine of the program's web view): the
// export of generated 1 MB and 5 MB documents (bench/editor/generate.ts: front
// matter, headings, lists, tables, code, inline and display formulas) next to
// the plain Markdown parse of the same text, measured in the same run (and
// next to the plain parse of the pieces the export parses, since one plain
// parse of a long text takes time with the square of its length). Prints
// the time of each step of the body pipeline, the cost per formula and per
// diagram, the whole export through the worker, and the longest time the
// page's thread was held meanwhile.
//
// Then, on the real program with the first size: File → Export HTML… with
// 12 diagrams beside the same export without them (in turns,
// VORLANE_EXPORT_BENCH_DIAGRAM_ROUNDS times, 3 by default), and
// File → Export HTML… and
// Export PDF… from the menu click to the "Export successful" toast (page,
// write and print included) with the longest frame of the window
// meanwhile, the export_pdf command alone on the exported page, and beside
// them the floor: the same page printed by build/bare_print, a bare
// WebKitGTK program that prints the way the program does. With
// VORLANE_EXPORT_BENCH_COMPARE naming another build of the program, that
// build is measured the same way afterwards, its figures printed below.
//
// The page is built from bench/export with the program's own Vite
// configuration (so the worker is built as in the program) and shown in
// WebKitGTK's MiniBrowser under WebKitWebDriver. Starts its own Xvfb when no
// display is set (VORLANE_EXPORT_BENCH_PAGE_ONLY=1: the bench page alone,
// not the program). With VORLANE_EXPORT_BENCH_HTML_ROUNDS=N beside
// VORLANE_EXPORT_BENCH_COMPARE, the program part is only the HTML export,
// measured on both builds in turns (N rounds; each round starts each
// program afresh and exports twice: its first export, then a second one),
// medians printed beside each other; one sample each drifts with the load.
// VORLANE_EXPORT_BENCH_HTML_DIAGRAMS=N adds N small diagrams to its document
// (the first export then opens the diagram frame and loads Mermaid);
// VORLANE_EXPORT_BENCH_HTML_MIXED=1 exports the mixed document instead (a
// diagram in every section: 569 distinct ones at 1 MB, drawn by the views
// on other cores), and prints the peak PSS of each program's process tree
// during its exports and the machine's load beside the times. With VORLANE_EXPORT_BENCH_BASELINE naming another source
// tree of the program (main, say), that tree's bench page is built too and
// the whole export, its peak memory, the mixed document and the diagrams are
// measured there as well, in the same run, each figure beside this build's.
// VORLANE_EXPORT_BENCH_WORKERS=1,2 measures this build's bench page again as
// on machines where the body is shared by that many workers.
// Diagrams are drawn while the page holds the program's own stylesheets
// (dist/assets, from `make build`) and as many elements as its window does,
// since what Mermaid measures costs with what the page holds.
//
//   node bench/export.mjs [size-in-bytes ...]
import { execFileSync } from 'node:child_process';
import {
  existsSync,
  mkdirSync,
  mkdtempSync,
  readdirSync,
  readFileSync,
  rmSync,
  writeFileSync,
} from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { build } from 'vite';
import WebDriver from 'webdriver';
import { makeHome, waitInPage } from '../e2e/harness.mjs';
import { answerDialogs, menu, startEditor } from '../e2e/editorHelpers.mjs';
import { ensureDisplay } from './display.mjs';
import { loadGenerator } from './launch.mjs';
import { miniBrowser, serve, startBrowserDriver } from './miniBrowser.mjs';
import { memoryByKind, pssMegabytes } from './processes.mjs';

const sizes = process.argv.slice(2).map(Number);
if (sizes.length === 0) sizes.push(1024 * 1024, 5 * 1024 * 1024);
// The mixed document (a diagram per section) at the first size only: its
// export is as long as its diagrams are many.
const mixedSizes = sizes.slice(0, 1);
const diagramCount = 20;
/**
 * VORLANE_EXPORT_BENCH_MEMORY=N: only the memory rows, N rounds, for each size: on the
 * bench page the body in the worker alone, the whole page as one text and
 * the page handed out in pieces (this build), each in a fresh browser; then
 * File → Export HTML… in the program (and in VORLANE_EXPORT_BENCH_COMPARE's
 * build beside it), its peak PSS per process kind (not with
 * VORLANE_EXPORT_BENCH_PAGE_ONLY).
 */
const memoryOnly = Boolean(process.env.VORLANE_EXPORT_BENCH_MEMORY);
/** Rounds of the memory rows (VORLANE_EXPORT_BENCH_MEMORY=N; a single sample drifts with the collector). */
const memoryRounds = Math.max(1, Number(process.env.VORLANE_EXPORT_BENCH_MEMORY) || 1);
/** Rounds of the HTML export compared in the program; the bench page is skipped when set. */
const htmlRounds = process.env.VORLANE_EXPORT_BENCH_COMPARE
  ? Number(process.env.VORLANE_EXPORT_BENCH_HTML_ROUNDS ?? 0)
  : 0;
// The steps of the body pipeline in their order (web/export/bodyPipeline.ts).
const stepNames = [
  'parse',
  'toHtmlTree',
  'rawHtml',
  'sanitize',
  'fragmentLinks',
  'mark',
  'math',
  'highlight',
  'stringify',
];

const ms = (value) => `${value.toFixed(0)} ms`;
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const loadAverage = () => readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');
const mb = (length) => `${(length / 1048576).toFixed(1)} MB`;

/**
 * Runs `work` while the PSS of the process tree of `pid` (the browser and
 * its web processes, the export's worker among their threads) is read every
 * 50 ms; answers its result, the PSS before, and the peak above it in MB.
 */
async function withPeakMemory(pid, work) {
  const before = pssMegabytes(pid);
  let peak = before;
  const timer = setInterval(() => {
    peak = Math.max(peak, pssMegabytes(pid));
  }, 50);
  try {
    const result = await work();
    peak = Math.max(peak, pssMegabytes(pid));
    return { result, before, growth: peak - before };
  } finally {
    clearInterval(timer);
  }
}

/** Builds the bench page of the source tree `tree` into a new folder; answers the folder. */
async function buildPage(tree) {
  const outDir = mkdtempSync(join(tmpdir(), 'vorlane-export-bench-'));
  await build({
    configFile: join(tree, 'vite.config.ts'),
    root: join(tree, 'bench', 'export'),
    base: './',
    logLevel: 'warn',
    build: { outDir, emptyOutDir: true, chunkSizeWarningLimit: 8192 },
  });
  return outDir;
}

const repository = new URL('..', import.meta.url).pathname;
const baselineTree = process.env.VORLANE_EXPORT_BENCH_BASELINE;
const outDir = await buildPage(repository);
const baselineDir = baselineTree ? await buildPage(baselineTree) : null;
const server = await serve(outDir);
const baselineServer = baselineDir ? await serve(baselineDir) : null;
/** The bench pages: this build's, then the baseline tree's when one is named. */
const pages = [{ label: 'this build', server }];
// VORLANE_EXPORT_BENCH_WORKERS=2,3: this build again as on machines with
// that many cores beside the page's (the body is shared by as many workers).
for (const workers of (process.env.VORLANE_EXPORT_BENCH_WORKERS ?? '').split(',').filter(Boolean))
  pages.push({
    label: `this build, ${workers} worker(s)`,
    server,
    query: `?cores=${Number(workers) + 1}`,
  });
if (baselineServer) pages.push({ label: `before (${baselineTree})`, server: baselineServer });
const browserDriver = await startBrowserDriver();
const { port } = browserDriver;
let driver;

/** The program's stylesheets as text (empty when the page was not built). */
const programCss = (() => {
  const assets = join(repository, 'dist', 'assets');
  if (!existsSync(assets)) return '';
  return readdirSync(assets)
    .filter((name) => name.endsWith('.css'))
    .map((name) => readFileSync(join(assets, name), 'utf8'))
    .join('\n');
})();
/** About the number of elements of the program's page with a 1 MB document open. */
const programElements = 400;
/** Gives the page the program's stylesheets and elements. */
async function likeTheProgram() {
  await driver.executeScript(
    `const [css, count] = arguments;
     const sheet = document.createElement('style');
     sheet.textContent = css;
     document.head.append(sheet);
     const holder = document.createElement('div');
     for (let i = 0; i < count; i += 1) {
       const line = document.createElement('div');
       line.className = 'cm-line';
       line.innerHTML = 'Line <strong>' + i + '</strong> of the <em>document</em>';
       holder.append(line);
     }
     document.body.append(holder);`,
    [programCss, programElements],
  );
}

/** A browser session on the benchmark page of `page` (this build's by default), warmed up. */
async function openPage(page = pages[0]) {
  driver = await WebDriver.newSession({
    hostname: '127.0.0.1',
    port,
    logLevel: 'warn',
    // The plain parse of the 5 MB document alone runs for minutes.
    connectionRetryTimeout: 60 * 60 * 1000,
    capabilities: {
      browserName: 'MiniBrowser',
      'wdio:enforceWebDriverClassic': true,
      'webkitgtk:browserOptions': { binary: miniBrowser, args: ['--automation'] },
      timeouts: { script: 30 * 60 * 1000 },
    },
  });
  await driver.navigateTo(
    `http://127.0.0.1:${page.server.address().port}/index.html${page.query ?? ''}`,
  );
  await call('() => window.__bench.warmUp()');
}
/**
 * A new browser in place of the old one, so that a memory figure starts
 * from a process tree that holds nothing of the runs before (a collected
 * heap keeps its pages, and the next run would fill them unseen).
 */
async function freshPage(page) {
  await driver?.deleteSession().catch(() => undefined);
  await openPage(page);
}
const call = async (expression, ...args) => {
  const result = await driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     Promise.resolve((${expression})(...Array.from(arguments).slice(0, -1))).then(done, (e) => done({ error: String(e && e.stack || e) }));`,
    args,
  );
  if (result && result.error) throw new Error(result.error);
  return result;
};
try {
  if (memoryOnly) {
    console.log(
      `Export memory (load ${loadAverage()}), ${memoryRounds} round(s) in turns; peak PSS above the start, each in a fresh browser; medians [least–most]:`,
    );
    for (const size of sizes) {
      /** Samples by page label and step: time and growth. */
      const samples = new Map();
      for (let round = 0; round < memoryRounds; round += 1) {
        for (const page of pages) {
          for (const step of ['offThread', 'wholeExport', 'pageInPieces']) {
            await freshPage(page);
            await call('(size) => window.__bench.prepare(size)', size);
            const present = await call(`() => typeof window.__bench.${step} === 'function'`);
            if (!present) continue;
            const run = await withPeakMemory(browserDriver.pid, () =>
              call(`() => window.__bench.${step}()`),
            );
            const key = `${page.label}\u0000${step}`;
            if (!samples.has(key)) samples.set(key, { ms: [], growth: [] });
            samples.get(key).ms.push(run.result.ms);
            samples.get(key).growth.push(run.growth);
          }
        }
      }
      for (const page of pages) {
        const rows = [];
        for (const step of ['offThread', 'wholeExport', 'pageInPieces']) {
          const taken = samples.get(`${page.label}\u0000${step}`);
          if (!taken) continue;
          const growth = median(taken.growth);
          rows.push(
            `${step} ${ms(median(taken.ms))} +${growth.toFixed(0)} MB (${((growth * 1048576) / size).toFixed(0)}×) [${Math.min(...taken.growth).toFixed(0)}–${Math.max(...taken.growth).toFixed(0)}]`,
          );
        }
        console.log(`  ${mb(size)}, ${page.label}: ${rows.join(' | ')}`);
      }
    }
  } else if (htmlRounds === 0) {
    await openPage();

    console.log(
      'Export benchmark (WebKitGTK MiniBrowser); baseline: unified().use(remarkParse).parse of the same text',
    );
    for (const size of sizes) {
      const { length } = await call('(size) => window.__bench.prepare(size)', size);
      // The worker first, while the page holds little; the baseline last: one
      // parse of a long text holds gigabytes.
      const offThread = await call('() => window.__bench.offThread()');
      const whole = await call('() => window.__bench.wholeExport()');
      const pipeline = await call('() => window.__bench.pipeline()');
      const after = await call('() => window.__bench.afterPipeline()');
      const rawReparse = await call('() => window.__bench.rawReparse()');
      const plainInPieces = await call('() => window.__bench.plainParseInPieces()');
      const plainParse = await call('() => window.__bench.plainParse()');
      const ratio = (value) => `${(value / plainParse).toFixed(2)}×`;
      const steps = stepNames.map((name) => `${name} ${ms(pipeline.steps[name] ?? 0)}`).join(', ');
      console.log(`  ${mb(length)} document, ${pipeline.formulas} formulas, no diagrams:`);
      console.log(
        `    plain parse ${ms(plainParse)} | body pipeline ${ms(pipeline.ms)} (${ratio(pipeline.ms)} the plain parse) | whole export ${ms(whole.ms)} (${ratio(whole.ms)})`,
      );
      console.log(
        `    the plain parse of the same text in the pipeline's pieces: ${ms(plainInPieces)}; body pipeline ${(pipeline.ms / plainInPieces).toFixed(2)}× that`,
      );
      console.log(`    steps: ${steps}`);
      console.log(
        `    raw HTML: skipped without raw HTML (${ms(pipeline.steps.rawHtml ?? 0)}); parsing the tree again would cost ${ms(rawReparse)}`,
      );
      console.log(
        `    after the pipeline: diagram scan ${ms(after.diagramStep)}, images ${ms(after.imageStep)}, page with inlined fonts ${ms(after.pageStep)}`,
      );
      console.log(
        `    per formula: ${((pipeline.steps.math ?? 0) / Math.max(1, pipeline.formulas)).toFixed(3)} ms (KaTeX step / formulas)`,
      );
      console.log(
        `    longest main-thread stall: whole export ${ms(whole.longestStall)}, body in the worker ${ms(offThread.longestStall)} (on this thread the body holds it ${ms(pipeline.ms)}); page ${mb(whole.pageLength)}`,
      );
      console.log(
        `    worker: ${ms(offThread.ms)}; same text as on the page: ${pipeline.sameAsWorker ? 'yes' : 'NO'}`,
      );
      // Memory, each figure in a browser of its own; the whole export on each build.
      const times = (growth) => `${((growth * 1048576) / length).toFixed(0)}× the document`;
      await freshPage();
      await call('(size) => window.__bench.prepare(size)', size);
      const plainRun = await withPeakMemory(browserDriver.pid, () =>
        call('() => window.__bench.plainParseInPieces()'),
      );
      for (const page of pages) {
        await freshPage(page);
        await call('(size) => window.__bench.prepare(size)', size);
        const wholeRun = await withPeakMemory(browserDriver.pid, () =>
          call('() => window.__bench.wholeExport()'),
        );
        console.log(
          `    ${page.label}: whole export ${ms(wholeRun.result.ms)}; peak PSS of the process tree above its ${wholeRun.before.toFixed(0)} MB: +${wholeRun.growth.toFixed(0)} MB (${times(wholeRun.growth)}; aim ≤ 40×) | plain parse in pieces +${plainRun.growth.toFixed(0)} MB (${times(plainRun.growth)})`,
        );
      }
    }
    // A mixed document, a diagram in every section beside formulas, tables and
    // code, as a person's long notes may be: the whole export against the same
    // text's plain parse, on a page holding what the program's page holds.
    for (const size of mixedSizes) {
      for (const page of pages) {
        await freshPage(page);
        await likeTheProgram();
        const { length, diagrams } = await call(
          '(size) => window.__bench.prepareMixed(size)',
          size,
        );
        const run = await withPeakMemory(browserDriver.pid, () =>
          call('() => window.__bench.wholeExport()'),
        );
        const plainParse = await call('() => window.__bench.plainParseInPieces()');
        const body = await call('() => window.__bench.offThread()');
        console.log(
          `  ${mb(length)} mixed document, ${diagrams} diagrams, ${page.label}: whole export ${ms(run.result.ms)} (${(run.result.ms / plainParse).toFixed(1)}× the plain parse in pieces, ${ms(plainParse)}; aim ≤ 5 s on a quiet machine); body without diagrams ${ms(body.ms)}, diagrams ${((run.result.ms - body.ms) / Math.max(1, diagrams)).toFixed(1)} ms each; page ${mb(run.result.pageLength)}; peak PSS +${run.growth.toFixed(0)} MB (${((run.growth * 1048576) / length).toFixed(0)}× the document)`,
        );
      }
    }
    for (const page of pages) {
      await freshPage(page);
      await likeTheProgram();
      const d = await call('(n) => window.__bench.diagrams(n)', diagramCount);
      console.log(
        `  ${diagramCount} Mermaid diagrams, ${page.label}: ${ms(d.ms)}, ${(d.ms / Math.max(1, d.drawn)).toFixed(1)} ms per diagram (${d.drawn} drawn)`,
      );
    }
    // Where a diagram's time goes, on a page like the program's; and whether
    // the frame draws each kind of diagram as the page did.
    // Twice for each page in turns: the machine's load drifts meanwhile.
    for (const page of [...pages, ...pages]) {
      await freshPage(page);
      await likeTheProgram();
      const profile = await call('(n) => window.__bench.diagramProfile(n)', diagramCount);
      console.log(
        `  per diagram, ${page.label}: on the page ${ms(profile.page)} (Mermaid's parse ${ms(profile.parse)}, measuring calls ${ms(profile.measure)} in ${profile.measureCalls.toFixed(0)}, sanitiser ${ms(profile.sanitize)}) | in the diagram frame ${ms(profile.inFrame)} (frame opened in ${ms(profile.frameOpen)})`,
      );
    }
    await freshPage();
    await likeTheProgram();
    const kinds = await call('() => window.__bench.diagramsDifferingInFrame()');
    console.log(
      `  SVG drawn in the frame against on the page, ${kinds.kinds} kinds: ${kinds.differing.length ? `DIFFERS for ${kinds.differing.join(', ')}` : 'the same'} (${kinds.varying.join(', ')} differ between two drawings on the page alike)`,
    );
  }
} finally {
  await driver?.deleteSession().catch(() => undefined);
  browserDriver.stop();
  server.close();
  baselineServer?.close();
  rmSync(outDir, { recursive: true, force: true });
  if (baselineDir) rmSync(baselineDir, { recursive: true, force: true });
}

// ---- the real program: menu to toast, and the bare print beside it ----

const barePrint = new URL('../build/bare_print', import.meta.url).pathname;
// A print of a large page runs for minutes on a loaded machine.
const programWaitMs = 30 * 60 * 1000;

/** Watches the window: every animation frame, every click, every new toast text. */
const instrument = `
  const bench = (window.__exportBench = { frames: [], clicks: [], toasts: [] });
  const frame = (t) => { bench.frames.push(t); requestAnimationFrame(frame); };
  requestAnimationFrame(frame);
  document.addEventListener('click', () => bench.clicks.push(performance.now()), true);
  new MutationObserver(() => {
    const toast = document.querySelector('.toast');
    const text = toast && toast.textContent;
    if (text && bench.toasts.at(-1)?.text !== text) bench.toasts.push({ text, at: performance.now() });
  }).observe(document.body, { subtree: true, childList: true, characterData: true });`;

/**
 * Runs File → `entry`, answering the save dialog with `target`, and answers
 * the time from the click on the entry to the "Export successful" toast,
 * the longest frame meanwhile and the progress toasts shown.
 */
async function exportFromMenu(app, entry, target) {
  // Every toast seen from here on is a new one.
  await waitInPage(app.driver, "() => !document.querySelector('.toast')", 60_000);
  answerDialogs(app.home, target);
  await app.driver.executeScript('window.__exportBench.toasts = [];', []);
  await menu(app.driver, 'File', entry);
  await waitInPage(
    app.driver,
    `() => window.__exportBench.toasts.some((t) => !/^(Preparing|Printing) the PDF/.test(t.text))`,
    programWaitMs,
  );
  return app.driver.executeScript(
    `const bench = window.__exportBench;
     const start = bench.clicks.at(-1);
     const done = bench.toasts.find((t) => t.at > start && t.text === 'Export successful');
     if (!done) return { error: bench.toasts.map((t) => t.text).join(' | ') };
     let longest = 0;
     let previous = start;
     for (const t of bench.frames) {
       if (t <= start) continue;
       if (t > done.at) break;
       longest = Math.max(longest, t - previous);
       previous = t;
     }
     longest = Math.max(longest, done.at - previous);
     return { ms: done.at - start, longestFrame: longest,
              progress: bench.toasts.filter((t) => t.text !== 'Export successful').length };`,
    [],
  );
}

/** The export_pdf command alone on `html`, timed in the page. */
async function exportPdfCommand(app, target, html) {
  await app.driver.executeScript(
    `const [path, html] = arguments;
     window.__exportCommand = null;
     const started = performance.now();
     window.__VORLANE__.invoke('export_pdf', { path, html }).then(
       () => (window.__exportCommand = { ms: performance.now() - started }),
       (error) => (window.__exportCommand = { error: String(error) }));`,
    [target, html],
  );
  return waitInPage(app.driver, '() => window.__exportCommand', programWaitMs);
}

/** The bare print of the page file `page` into `target`: { loadMs, printedMs }. */
function printBare(page, target) {
  const output = execFileSync(barePrint, [page, target], { encoding: 'utf8' });
  return {
    loadMs: Number(output.match(/^load ([\d.]+)$/m)[1]),
    printedMs: Number(output.match(/^printed ([\d.]+)$/m)[1]),
  };
}

/**
 * The program (`binary`, this build's when undefined) started on a new home
 * with a document of `size` (and `diagrams` small diagrams at its end), instrumented.
 */
async function programWithDocument(size, binary, diagrams = 0, mixed = false) {
  const { generateDiagrams, generateMarkdown } = await loadGenerator();
  const home = makeHome();
  const out = join(home.home, 'out');
  mkdirSync(out);
  const doc = join(home.home, 'document.md');
  const text =
    generateMarkdown(size, mixed) + (diagrams ? `\n\n${generateDiagrams(diagrams)}` : '');
  writeFileSync(doc, text);
  const app = await startEditor({ home, args: [doc], settings: { locale: 'en' }, binary });
  try {
    await waitInPage(
      app.driver,
      `() => [...document.querySelectorAll('.document-tab')].some((tab) => tab.textContent.includes('document.md'))`,
      60_000,
    );
    await app.driver.executeScript(instrument, []);
  } catch (error) {
    await app.close();
    throw error;
  }
  return { app, out, text };
}

/**
 * draw_diagrams alone, called from the program's page on the distinct
 * diagrams of `text` (its fences at the start of a line): the views' share
 * of an export. Answers { ms, drawn } or { error }.
 */
async function drawInViews(app, text) {
  const sources = new Set(Array.from(text.matchAll(/^```mermaid\n([^]*?)^```/gm), (m) => m[1]));
  const diagrams = Array.from(sources, (source, n) => ({ id: `bench-mmd-${n}`, source }));
  await app.driver.executeScript(
    `window.__drawn = null;
     const started = performance.now();
     window.__VORLANE__.invoke('draw_diagrams', { diagrams: arguments[0], theme: 'neutral', width: 800 }).then(
       (svgs) => (window.__drawn = { ms: performance.now() - started, drawn: svgs.filter(Boolean).length, of: svgs.length }),
       (error) => (window.__drawn = { error: String(error) }));`,
    [diagrams],
  );
  return waitInPage(app.driver, '() => window.__drawn', programWaitMs);
}

/** The program started on `home` (its pid), whose process tree holds its web processes. */
function programPid(home) {
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if (readFileSync(`/proc/${entry}/comm`, 'utf8').trim() !== 'vorlane') continue;
      const environment = readFileSync(`/proc/${entry}/environ`, 'utf8').split('\0');
      if (environment.includes(`HOME=${home.home}`)) return Number(entry);
    } catch {
      // ended meanwhile, or not ours to read
    }
  }
  throw new Error(`no program runs on ${home.home}`);
}

/**
 * The HTML export of a `size` document by this build and by `compare`, in
 * turns, `rounds` times: each round starts each program afresh and exports
 * twice (the first export pays for the worker's start and a cold engine).
 * Prints the medians of both builds beside each other, and the samples.
 */
async function compareHtmlExports(size, compare, rounds, diagrams, mixed) {
  const builds = [
    { label: 'this build', binary: undefined, first: [], second: [], peaks: [], loads: [] },
    { label: compare, binary: compare, first: [], second: [], peaks: [], loads: [] },
  ];
  for (let round = 0; round < rounds; round += 1) {
    // Which build goes first alternates, so neither always meets the other's leftovers.
    for (const build of round % 2 ? [...builds].reverse() : builds) {
      const { app, out, text } = await programWithDocument(size, build.binary, diagrams, mixed);
      try {
        const pid = programPid(app.home);
        for (const samples of [build.first, build.second]) {
          build.loads.push(loadavg()[0]);
          const run = await withPeakMemory(pid, () =>
            exportFromMenu(app, 'Export HTML…', join(out, 'document.html')),
          );
          if (run.result.error)
            throw new Error(`HTML export (${build.label}): ${run.result.error}`);
          samples.push(run.result.ms);
          build.peaks.push(run.before + run.growth);
        }
        // The views' share of this build's export (the other build may lack the command).
        if (mixed && build.binary === undefined) {
          const views = await drawInViews(app, text);
          if (views.error) throw new Error(`draw_diagrams: ${views.error}`);
          build.views = [...(build.views ?? []), views];
        }
      } finally {
        await app.close();
      }
    }
  }
  const what = mixed ? 'mixed document' : 'document';
  console.log(
    `  HTML export of a ${mb(size)} ${what}${diagrams ? ` and ${diagrams} diagrams` : ''} from the menu click to the toast, ${rounds} rounds in turns, medians (load ${Math.min(...builds.flatMap((b) => b.loads)).toFixed(1)}-${Math.max(...builds.flatMap((b) => b.loads)).toFixed(1)}):`,
  );
  for (const build of builds)
    console.log(
      `    ${build.label}: first export ${ms(median(build.first))}, second ${ms(median(build.second))}; peak PSS of the process tree ${median(build.peaks).toFixed(0)} MB (samples ${build.first.map(ms).join(', ')} | ${build.second.map(ms).join(', ')}; peaks ${build.peaks.map((p) => p.toFixed(0)).join(', ')} MB; load ${build.loads.map((l) => l.toFixed(1)).join(', ')})`,
    );
  if (builds[0].views)
    console.log(
      `    this build's draw_diagrams alone on the same diagrams: ${builds[0].views.map((v) => `${ms(v.ms)} (${v.drawn} of ${v.of} drawn)`).join(', ')}`,
    );
  const [mine, theirs] = builds;
  console.log(
    `    this build / ${compare}: first ${(median(mine.first) / median(theirs.first)).toFixed(2)}×, second ${(median(mine.second) / median(theirs.second)).toFixed(2)}×`,
  );
}

/**
 * File → Export HTML… of a `size` document with `diagrams` small diagrams
 * beside the same document without them, in the same program, `rounds`
 * times in turns (each a fresh program exporting twice; the second export
 * finds the worker and the diagram frame started). Prints the medians: the
 * diagrams' share is what the first figure adds to the second.
 */
async function diagramsBesideNone(size, diagrams, rounds) {
  const runs = [
    { diagrams, first: [], second: [], loads: [] },
    { diagrams: 0, first: [], second: [], loads: [] },
  ];
  for (let round = 0; round < rounds; round += 1) {
    for (const run of round % 2 ? [...runs].reverse() : runs) {
      const { app, out } = await programWithDocument(size, undefined, run.diagrams);
      try {
        for (const samples of [run.first, run.second]) {
          run.loads.push(loadavg()[0]);
          const html = await exportFromMenu(app, 'Export HTML…', join(out, 'document.html'));
          if (html.error) throw new Error(`HTML export: ${html.error}`);
          samples.push(html.ms);
        }
      } finally {
        await app.close();
      }
    }
  }
  const [withDiagrams, without] = runs;
  console.log(
    `  HTML export of a ${mb(size)} document with ${diagrams} diagrams from the menu click to the toast: first ${ms(median(withDiagrams.first))}, second ${ms(median(withDiagrams.second))} (aim ≤ 5 s) | baseline without diagrams: first ${ms(median(without.first))}, second ${ms(median(without.second))} | ${(median(withDiagrams.first) / median(without.first)).toFixed(2)}× (medians of ${rounds}; load ${Math.min(...runs.flatMap((r) => r.loads)).toFixed(1)}-${Math.max(...runs.flatMap((r) => r.loads)).toFixed(1)})`,
  );
}

async function measureInProgram(size, binary, label) {
  const { app, out } = await programWithDocument(size, binary);
  try {
    console.log(`  ${label}, a ${mb(size)} document (from the menu click to the toast):`);
    const html = await exportFromMenu(app, 'Export HTML…', join(out, 'document.html'));
    if (html.error) throw new Error(`HTML export: ${html.error}`);
    const page = join(out, 'document.html');
    const pageLength = readFileSync(page).length;
    console.log(
      `    HTML export ${ms(html.ms)}, page ${mb(pageLength)} written; longest frame ${ms(html.longestFrame)} (aim < 100 ms)`,
    );
    // A failed export (a time-out of an older build) is a figure too.
    const pdf = await exportFromMenu(app, 'Export PDF…', join(out, 'document.pdf'));
    // The floor before and after: the machine's load moves during minutes of printing.
    const bareRuns = [printBare(page, join(out, 'bare.pdf'))];
    const command = await exportPdfCommand(
      app,
      join(out, 'command.pdf'),
      readFileSync(page, 'utf8'),
    );
    bareRuns.push(printBare(page, join(out, 'bare.pdf')));
    const bare = {
      printedMs: (bareRuns[0].printedMs + bareRuns[1].printedMs) / 2,
      loadMs: (bareRuns[0].loadMs + bareRuns[1].loadMs) / 2,
    };
    const ratio = (figure) =>
      figure.error
        ? `failed: ${figure.error}`
        : `${ms(figure.ms)} (${(figure.ms / bare.printedMs).toFixed(2)}× the bare print)`;
    console.log(
      pdf.error
        ? `    PDF export failed: ${pdf.error}`
        : `    PDF export ${ms(pdf.ms)} (page built and printed), longest frame ${ms(pdf.longestFrame)}, ${pdf.progress} progress toasts`,
    );
    console.log(
      `    baseline: bare print of the same page ${ms(bare.printedMs)} (mean of ${ms(bareRuns[0].printedMs)} before and ${ms(bareRuns[1].printedMs)} after; load ${ms(bare.loadMs)}) | export_pdf on that page ${ratio(command)}, aim ≤ 2× | PDF export from the menu ${ratio(pdf)}`,
    );
  } finally {
    await app.close();
  }
}

/**
 * File → Export HTML… of a `size` document in the program `binary`, twice
 * (the first loads the export's code and starts its worker), each while
 * the PSS of its processes is read every 50 ms: the time to the toast, the
 * peak of the whole tree above the PSS before that export and the peak of
 * each kind (the window's process, the web process holding page and worker).
 */
async function exportMemoryInProgram(size, binary, label) {
  const { app, out } = await programWithDocument(size, binary);
  try {
    const pid = programPid(app.home);
    const total = (kinds) => Object.values(kinds).reduce((sum, kind) => sum + kind.pss, 0);
    for (const which of ['first', 'second']) {
      const before = memoryByKind(pid);
      const peak = { total: total(before), ui: before.ui?.pss ?? 0, web: before.web?.pss ?? 0 };
      const read = () => {
        const now = memoryByKind(pid);
        peak.total = Math.max(peak.total, total(now));
        peak.ui = Math.max(peak.ui, now.ui?.pss ?? 0);
        peak.web = Math.max(peak.web, now.web?.pss ?? 0);
      };
      const timer = setInterval(read, 50);
      let html;
      try {
        html = await exportFromMenu(app, 'Export HTML…', join(out, 'document.html'));
        read();
      } finally {
        clearInterval(timer);
      }
      if (html.error) throw new Error(`HTML export (${label}): ${html.error}`);
      const growth = peak.total - total(before);
      console.log(
        `  ${mb(size)} in the program, ${label}, ${which} export: ${ms(html.ms)}; peak PSS +${growth.toFixed(0)} MB (${((growth * 1048576) / size).toFixed(0)}× the document; aim ≤ 40×): window process +${(peak.ui - (before.ui?.pss ?? 0)).toFixed(0)} MB, web process +${(peak.web - (before.web?.pss ?? 0)).toFixed(0)} MB; page ${mb(readFileSync(join(out, 'document.html')).length)}`,
      );
    }
  } finally {
    await app.close();
  }
}

if (memoryOnly && !process.env.VORLANE_EXPORT_BENCH_PAGE_ONLY) {
  const stopDisplay = ensureDisplay();
  for (const size of sizes) {
    for (let round = 0; round < memoryRounds; round += 1) {
      await exportMemoryInProgram(size, undefined, 'this build');
      if (process.env.VORLANE_EXPORT_BENCH_COMPARE)
        await exportMemoryInProgram(
          size,
          process.env.VORLANE_EXPORT_BENCH_COMPARE,
          process.env.VORLANE_EXPORT_BENCH_COMPARE,
        );
    }
  }
  console.log(`  load after: ${loadAverage()}`);
  stopDisplay();
  process.exit(0);
}

// VORLANE_EXPORT_BENCH_PAGE_ONLY=1 stops here: the page's figures alone.
if (process.env.VORLANE_EXPORT_BENCH_PAGE_ONLY) process.exit(0);
const stopDisplay = ensureDisplay();
if (htmlRounds > 0) {
  const diagrams = Number(process.env.VORLANE_EXPORT_BENCH_HTML_DIAGRAMS ?? 0);
  await compareHtmlExports(
    sizes[0],
    process.env.VORLANE_EXPORT_BENCH_COMPARE,
    htmlRounds,
    diagrams,
    Boolean(process.env.VORLANE_EXPORT_BENCH_HTML_MIXED),
  );
  stopDisplay();
  process.exit(0);
}
await measureInProgram(sizes[0], undefined, 'In the program');
await diagramsBesideNone(
  sizes[0],
  12,
  Number(process.env.VORLANE_EXPORT_BENCH_DIAGRAM_ROUNDS ?? 3),
);
if (process.env.VORLANE_EXPORT_BENCH_COMPARE)
  await measureInProgram(
    sizes[0],
    process.env.VORLANE_EXPORT_BENCH_COMPARE,
    `In ${process.env.VORLANE_EXPORT_BENCH_COMPARE}`,
  );
stopDisplay();
