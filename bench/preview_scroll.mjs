// Scrolling real documents in preview mode on the real program: the largest
// Markdown files of node_modules and of the system's documentation folder
// (".md.gz" ones decompressed), plus a generated list of two long links per
// item, each opened through File › Open… and scrolled from its start to its
// end by twentieths of its height. A requestAnimationFrame loop in the page
// measures the longest frame while scrolling. Prints, per file, that frame
// and the median of each step's longest frame (the typical jump: one slow
// frame, which moves between runs by ±80 ms even on an idle machine, does
// not move it) beside the baseline's for the same file in the same run: the
// same program in source mode, or, with BENCH_BASELINE_PROGRAM set, another
// build of the program in preview mode (a build from before a change, say),
// and the ratios; the last lines set the worst frames of both side by side
// and the middle of the per-file ratios of step medians. A window that
// stops answering for 20 s is noted as "stalled" and started afresh. Starts
// its own Xvfb when no display is set. Source mode is the default mode of the
// baseline's settings: the View menu's switch would change only the blank tab,
// and every document opened after it would come up in preview.
//
//   dbus-run-session -- node bench/preview_scroll.mjs [number-of-files]
//
// BENCH_FILES=REGEXP measures only those of the chosen documents whose name
// matches (BENCH_FILES=CHANGELOG_V1 with 50 files: the Node.js 10–19 change
// logs among them), for a quick look at a few files.
import { createHash } from 'node:crypto';
import { readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { loadavg } from 'node:os';
import { join, relative, resolve } from 'node:path';
import { gunzipSync } from 'node:zlib';
import { program, root } from '../e2e/harness.mjs';
import {
  activeContent,
  docsFolder,
  englishSettings,
  Keys,
  openFromMenu,
  pressKeys,
  startEditor,
} from '../e2e/editorHelpers.mjs';
import { ensureDisplay } from './display.mjs';

const fileCount = Number(process.argv[2] ?? 50);
const steps = 20;
const stallMs = 20_000;
const aimMs = 250;
const namePattern = process.env.BENCH_FILES ? new RegExp(process.env.BENCH_FILES) : null;
const baselineProgram = process.env.BENCH_BASELINE_PROGRAM
  ? resolve(process.env.BENCH_BASELINE_PROGRAM)
  : null;

/** Markdown files under `dir` (".md", ".markdown", ".md.gz"), as { path, size }. */
function markdownFiles(dir, found = []) {
  let entries;
  try {
    entries = readdirSync(dir, { withFileTypes: true });
  } catch {
    return found;
  }
  for (const entry of entries) {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) markdownFiles(path, found);
    else if (entry.isFile() && /\.(md|markdown|md\.gz)$/i.test(entry.name))
      found.push({ path, size: statSync(path).size });
  }
  return found;
}

/** The text of a Markdown file, decompressed when gzipped. */
function readMarkdown(path) {
  const bytes = readFileSync(path);
  return (path.endsWith('.gz') ? gunzipSync(bytes) : bytes).toString('utf8');
}

/** A list of `size` characters or so, each item holding two long links. */
function linkList(size) {
  const items = [];
  let length = 0;
  for (let n = 0; length < size; n++) {
    const item =
      `- Item ${n}: see [the release notes of version ${n}](https://example.com/projects/vorlane/releases/tag/v${n}.0.0/notes/full-text) ` +
      `and [the discussion about it](https://example.com/projects/vorlane/discussions/${n}?sort=oldest&page=1#comment-${n})\n`;
    items.push(item);
    length += item.length;
  }
  return items.join('');
}

/** The largest distinct documents (by text), with a name for each. */
function documents(count) {
  const candidates = [
    ...markdownFiles(join(root, 'node_modules')),
    ...markdownFiles('/usr/share/doc'),
  ].map(({ path, size }) => {
    // Compressed files are ranked by their text's length.
    const text = path.endsWith('.gz') ? readMarkdown(path) : null;
    return { path, size: text === null ? size : Buffer.byteLength(text) };
  });
  candidates.sort((a, b) => b.size - a.size);
  const seen = new Set();
  const chosen = [];
  for (const { path } of candidates) {
    if (chosen.length === count) break;
    const text = readMarkdown(path);
    const digest = createHash('sha1').update(text).digest('hex');
    if (seen.has(digest)) continue;
    seen.add(digest);
    const name = path.startsWith(root) ? relative(root, path) : path;
    chosen.push({ name, text });
  }
  chosen.push({ name: 'generated: list of two long links per item', text: linkList(108 * 1024) });
  return namePattern ? chosen.filter(({ name }) => namePattern.test(name)) : chosen;
}

const meter = `
  const bench = (window.__scrollBench = { longest: 0, step: 0, steps: [] });
  let last = performance.now();
  const frame = (now) => {
    bench.longest = Math.max(bench.longest, now - last);
    bench.step = Math.max(bench.step, now - last);
    last = now;
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
`;

/** Runs `script` asynchronously in the page; null when the page does not answer in time. */
async function inPage(driver, script, args = [], timeoutMs = stallMs) {
  let timer;
  const late = new Promise((resolve) => (timer = setTimeout(() => resolve(null), timeoutMs)));
  try {
    return await Promise.race([driver.executeAsyncScript(script, args).catch(() => null), late]);
  } finally {
    clearTimeout(timer);
  }
}

/** Opens `path` (holding `text`) and waits until the editor holds all of it; false on a stall. */
async function open(app, path, text) {
  await openFromMenu(app, path);
  // The editor holds line breaks as line feeds (a file may mix in CRLF).
  const length = text.replace(/\r\n?/g, '\n').length;
  const deadline = Date.now() + 60_000;
  while (Date.now() < deadline) {
    const held = await inPage(
      app.driver,
      `const [selector, done] = arguments;
       const view = document.querySelector(selector)?.cmTile?.root?.view;
       done(view ? view.state.doc.length : -1);`,
      [activeContent],
    );
    if (held === null) return false;
    if (held === length) return true;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  return false;
}

/**
 * Scrolls the active editor from its start to its end: { longest, median },
 * the longest frame of the whole scroll and the median over the steps of
 * each step's longest frame (the typical jump, which a single slow frame
 * does not move), or null on a stall.
 */
async function scrollThrough(driver) {
  // Let the opening settle before measuring.
  await inPage(driver, 'const done = arguments[0]; setTimeout(() => done(true), 500);');
  await driver.executeScript(meter, []);
  for (let step = 1; step <= steps; step++) {
    const answered = await inPage(
      driver,
      `const [selector, fraction, done] = arguments;
       const scroller = document.querySelector(selector).closest('.cm-scroller');
       const bench = window.__scrollBench;
       bench.step = 0;
       scroller.scrollTop = (scroller.scrollHeight - scroller.clientHeight) * fraction;
       // A few frames per step, as a person scrolling would give the page.
       let frames = 0;
       const stepDone = () => {
         bench.steps.push(bench.step);
         done(true);
       };
       const next = () => (++frames === 6 ? stepDone() : requestAnimationFrame(next));
       requestAnimationFrame(next);`,
      [activeContent, step / steps],
    );
    if (answered !== true) return null;
  }
  return inPage(
    driver,
    `const { longest, steps } = window.__scrollBench;
     const sorted = [...steps].sort((a, b) => a - b);
     arguments[0]({ longest, median: sorted[Math.floor(sorted.length / 2)] });`,
  );
}

/**
 * A program in one mode that measures documents one after another: its
 * window is started on the first document and again after a stall.
 */
function runner({ binary, sourceMode }) {
  let app = null;
  return {
    /** The frames of scrolling `doc` to its end (see scrollThrough; null: stalled). */
    async measure(doc) {
      if (!app) {
        const preferences = sourceMode ? { defaultEditorMode: 'source' } : {};
        app = await startEditor({ binary, settings: englishSettings(preferences) });
      }
      const path = join(docsFolder(app.home), 'document.md');
      writeFileSync(path, doc.text);
      const opened = await open(app, path, doc.text);
      const frames = opened ? await scrollThrough(app.driver) : null;
      if (frames === null) {
        // The window is stuck: start a new one for the next document.
        await app.close();
        app = null;
      } else {
        await pressKeys(app.driver, Keys.Control, 'w');
        rmSync(path, { force: true });
      }
      return frames;
    },
    async close() {
      await app?.close();
      app = null;
    },
  };
}

/**
 * Longest frames per document, of the program in preview mode and of the
 * baseline, each document measured by both in turn: on a shared machine the
 * load moves within minutes, and a document measured by one at the start
 * of the run and by the other at its end could not be set side by side.
 * One window at a time (a second program in the session would hand its
 * start over to the first): each is started for its document and closed.
 */
async function measureAll(docs, baselineConfig) {
  const measured = runner({ binary: program, sourceMode: false });
  const baseline = runner(baselineConfig);
  const results = { measured: [], baseline: [] };
  try {
    for (const doc of docs) {
      results.measured.push(await measured.measure(doc));
      await measured.close();
      results.baseline.push(await baseline.measure(doc));
      await baseline.close();
    }
  } finally {
    await measured.close();
    await baseline.close();
  }
  return results;
}

const stopDisplay = ensureDisplay();
try {
  const docs = documents(fileCount);
  const { measured, baseline } = await measureAll(
    docs,
    baselineProgram
      ? { binary: baselineProgram, sourceMode: false }
      : { binary: program, sourceMode: true },
  );
  // Preview's frames over the baseline's for the same document.
  const ratio = (value, base) =>
    (value === null || base === null || base === 0
      ? '-'
      : `${(value / base).toFixed(2)}×`
    ).padStart(6);
  const figure = (value) => (value === null ? 'stalled' : `${value.toFixed(0)} ms`).padStart(9);
  const longest = (frames) => frames?.longest ?? null;
  const median = (frames) => frames?.median ?? null;
  console.log(
    `Longest frame while scrolling each document to its end by twentieths, and the ` +
      `median of each step's longest frame; load average ${loadavg()[0].toFixed(1)}; ` +
      `aim: preview ≤ ${aimMs} ms`,
  );
  const baselineName = baselineProgram ? 'baseline build' : 'source mode';
  console.log(
    `  ${'preview'.padStart(9)} ${baselineName.padStart(14)}  ratio  ` +
      `${'step median'.padStart(11)} ${(baselineProgram ? 'baseline' : 'source').padStart(9)}  ratio   KB  document`,
  );
  docs.forEach((doc, i) => {
    const [ours, theirs] = [measured[i], baseline[i]];
    const over = ours === null || ours.longest > aimMs ? '  <- over the aim' : '';
    console.log(
      `  ${figure(longest(ours))} ${figure(longest(theirs)).padStart(14)} ${ratio(longest(ours), longest(theirs))}  ` +
        `${figure(median(ours)).padStart(11)} ${figure(median(theirs))} ${ratio(median(ours), median(theirs))} ` +
        `${String(Math.round(doc.text.length / 1024)).padStart(4)}  ${doc.name}${over}`,
    );
  });
  const worstOf = (values) =>
    Math.max(...values.map((value) => (value === null ? Infinity : value.longest)));
  const worst = worstOf(measured);
  const worstBaseline = worstOf(baseline);
  const shown = (value) => (value === Infinity ? 'stalled' : `${value.toFixed(0)} ms`);
  console.log(
    `  worst frame: preview ${shown(worst)}, ${baselineName} ${shown(worstBaseline)}` +
      (Number.isFinite(worst) && Number.isFinite(worstBaseline)
        ? ` (${(worst / worstBaseline).toFixed(2)}×; aim ≤ 1.5×)`
        : ''),
  );
  // The middle of the per-document ratios of step medians: how the typical jump compares.
  const ratios = docs
    .map((_, i) => [median(measured[i]), median(baseline[i])])
    .filter(([ours, theirs]) => ours !== null && theirs)
    .map(([ours, theirs]) => ours / theirs)
    .sort((a, b) => a - b);
  if (ratios.length > 0)
    console.log(
      `  step medians, preview over ${baselineName}: middle document ` +
        `${ratios[Math.floor(ratios.length / 2)].toFixed(2)}× (${ratios[0].toFixed(2)}–${ratios.at(-1).toFixed(2)}×)`,
    );
} finally {
  stopDisplay();
}
