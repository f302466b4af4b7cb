// Opening benchmark on the real program: from the click on File › Open… to
// the document's text in view, and to usable (the first moment after which
// no frame takes over 50 ms for a whole second), with the longest frame in
// between; a 10 KB document (the baseline) and a large one (5 MB by
// default) in the same run, each in a freshly started window that has been
// idle for a few seconds. A requestAnimationFrame loop in the page measures
// the frames. Starts its own Xvfb when no display is set. With a number of
// runs, each figure is the median of the runs, with their range beside it
// (the machine may be shared).
//
//   dbus-run-session -- node bench/app_open.mjs [size-in-bytes] [runs]
//
// With BENCH_OUTLINE=1 the outline is opened (View › Outline) in each window
// before the document, so the opening includes the outline's first reading
// of the whole text. With VORLANE_BENCH_BASELINE=PROGRAM that build is
// measured too, in turns with this one, and its figures printed below.
import { rmSync, writeFileSync } from 'node:fs';
import { loadavg } from 'node:os';
import { join, resolve } from 'node:path';
import { makeHome } from '../e2e/harness.mjs';
import { answerDialogs, englishSettings, menu, startEditor } from '../e2e/editorHelpers.mjs';
import { gpuPresent, ensureDisplay } from './display.mjs';
import { loadGenerator } from './launch.mjs';

const largeSize = Number(process.argv[2] ?? 5 * 1024 * 1024);
const runs = Math.max(1, Number(process.argv[3] ?? 1));
const baselineSize = 10 * 1024;
const longFrameMs = 50;
const quietMs = 1000;
const settleMs = 3000;
const withOutline = process.env.BENCH_OUTLINE === '1';
const baselineProgram = process.env.VORLANE_BENCH_BASELINE
  ? resolve(process.env.VORLANE_BENCH_BASELINE)
  : null;

const instrument = `
  const bench = (window.__open = { clickedAt: null, visibleAt: null, lastLongEnd: null, longest: 0 });
  // The press on the menu entry: the menu acts on it before any click.
  for (const type of ['pointerdown', 'mousedown', 'click'])
    document.addEventListener(type, (event) => {
      if (bench.clickedAt === null && event.target.closest('.menubar-dropdown .menubar-item'))
        bench.clickedAt = performance.now();
    }, true);
  let last = performance.now();
  const frame = (now) => {
    if (bench.clickedAt !== null && now > bench.clickedAt) {
      const took = now - Math.max(last, bench.clickedAt);
      bench.longest = Math.max(bench.longest, took);
      if (took > ${longFrameMs}) bench.lastLongEnd = now;
      if (bench.visibleAt === null) {
        const content = document.querySelector('.document-editor-panel:not(.is-inactive) .cm-content');
        if (content && content.textContent.includes('Section 1')) bench.visibleAt = now;
      }
    }
    last = now;
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
`;

async function measureOpen(generateMarkdown, size, binary) {
  const home = makeHome();
  const file = join(home.home, 'document.md');
  writeFileSync(file, generateMarkdown(size));
  const app = await startEditor({
    home,
    settings: englishSettings(),
    ...(binary ? { binary } : {}),
  });
  try {
    const driver = app.driver;
    if (withOutline) {
      await menu(driver, 'View', 'Outline');
      await driver.executeAsyncScript(
        `const done = arguments[0];
         const wait = () => (document.querySelector('.outline-empty, .outline-list') ? done() : setTimeout(wait, 50));
         wait();`,
        [],
      );
    }
    await new Promise((r) => setTimeout(r, settleMs));
    await driver.executeScript(instrument, []);
    answerDialogs(home, file);
    await menu(driver, 'File', 'Open…');
    const deadline = Date.now() + 60_000;
    for (;;) {
      const state = await driver.executeScript(
        'return { ...window.__open, now: performance.now() };',
        [],
      );
      const settledSince = Math.max(state.visibleAt ?? Infinity, state.lastLongEnd ?? 0);
      if (state.visibleAt !== null && state.now - settledSince >= quietMs) {
        return {
          visible: state.visibleAt - state.clickedAt,
          usable: Math.max(state.visibleAt, state.lastLongEnd ?? 0) - state.clickedAt,
          longest: state.longest,
        };
      }
      if (Date.now() > deadline)
        throw new Error(`the document did not open within a minute: ${JSON.stringify(state)}`);
      await new Promise((r) => setTimeout(r, 100));
    }
  } finally {
    await app.close({ keepHome: true });
    try {
      rmSync(home.home, { recursive: true, force: true });
    } catch {
      // left for the system's temporary-folder clean-up
    }
  }
}

const stopDisplay = ensureDisplay();
try {
  const { generateMarkdown } = await loadGenerator();
  const builds = [{ label: 'this build', binary: null, baseline: [], large: [] }];
  if (baselineProgram)
    builds.push({ label: baselineProgram, binary: baselineProgram, baseline: [], large: [] });
  const loads = [];
  for (let run = 0; run < runs; run += 1) {
    // The order turns each run, so neither build always goes first.
    for (const build of run % 2 ? [...builds].reverse() : builds) {
      loads.push(loadavg()[0]);
      build.baseline.push(await measureOpen(generateMarkdown, baselineSize, build.binary));
      build.large.push(await measureOpen(generateMarkdown, largeSize, build.binary));
    }
  }
  const mb = (largeSize / 1048576).toFixed(1);
  console.log(
    `Opening through File › Open…${withOutline ? ' with the outline shown' : ''}` +
      `${gpuPresent() ? '' : ', software rendering'}; ` +
      `${runs === 1 ? 'one run' : `median of ${runs} runs [range]`}; load average ${Math.min(...loads).toFixed(1)}–${Math.max(...loads).toFixed(1)}`,
  );
  const median = (values) => {
    const sorted = [...values].sort((a, b) => a - b);
    const middle = sorted.length >> 1;
    return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
  };
  const figure = (results, key) => {
    const values = results.map((result) => result[key]);
    const text = `${median(values).toFixed(0)} ms`;
    if (runs === 1) return text.padStart(9);
    const range = `[${Math.min(...values).toFixed(0)}–${Math.max(...values).toFixed(0)}]`;
    return `${text.padStart(9)} ${range.padEnd(11)}`;
  };
  const width = runs === 1 ? 9 : 21;
  for (const { label, baseline, large } of builds) {
    if (builds.length > 1) console.log(`  ${label}:`);
    console.log(`  ${''.padEnd(36)} ${'10 KB'.padStart(width)} ${`${mb} MB`.padStart(width)}`);
    const row = (name, key, aim = '') =>
      console.log(`  ${name.padEnd(36)} ${figure(baseline, key)} ${figure(large, key)}   ${aim}`);
    row('text visible', 'visible');
    row(
      `usable (no frame > ${longFrameMs} ms for 1 s)`,
      'usable',
      `aim: ${mb} MB < 1000 ms, 10 KB < 300 ms`,
    );
    row('longest frame while opening', 'longest', 'aim: ≤ 100 ms for both');
  }
} finally {
  stopDisplay();
}
