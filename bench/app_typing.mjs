// Typing benchmark on the real program: opens a generated document from the
// command line, makes it editable, and types in bursts near its start with
// pauses between them, with everything the App does around the editor
// (status bar, outline, session backup, external-change checks). Each run
// types into a 10 KB document (the baseline) and a large one (5 MB by
// default) in the same run, once with pauses of 300 ms and once with pauses
// of 1 s, and prints for each: keystroke-to-next-frame p95, how late a
// 20 ms timer fires (p95), and the longest frame during the pauses (a
// requestAnimationFrame loop runs throughout; a long frame is a window that
// does not answer). Starts its own Xvfb when no display is set. Beside the
// keystroke figure it prints the part of it from the key's animation frame
// on (the frame's callbacks, style, layout and painting), which tells the
// key's script from the drawing of its frame.
//
//   dbus-run-session -- node bench/app_typing.mjs [bursts] [size-in-bytes] [runs]
//
// (a private session bus, so the desktop services the program starts end
// with the run). With several runs (each a fresh window per document, the
// two documents taking turns), each figure is the median of the runs with
// their range beside it, and the ratio is that of the medians: a p95 of
// 48 keys moves by several milliseconds between runs on a shared machine.
//
//   dbus-run-session -- node bench/app_typing.mjs --themes [bursts] [size-in-bytes]
//
// types instead into one document (10 KB by default) in one window, first
// with the base look (no Markdown theme on the root element), then with each
// of the eleven Markdown themes, then with the base look again, all with
// 300 ms pauses, and prints each theme's figures beside the base's.
//
//   dbus-run-session -- node bench/app_typing.mjs --idle-first SECONDS
//       [--first-keys N] [--compare PATH] [bursts] [size-in-bytes] [runs]
//
// opens each document and leaves the window idle for SECONDS before typing
// (past WebKit's memory check in the web process, 30 s after it starts, and
// whatever it released there), then types with 300 ms pauses and prints the
// first N keys' figures (8 by default: the first burst) apart from the
// rest's: what a writer coming back to the window pays first. With
// --compare PATH the other build types the same way in the same runs, each
// document opened by both builds in turn, and its figures print beside.
import { rmSync, writeFileSync } from 'node:fs';
import { loadavg } from 'node:os';
import { join, resolve } from 'node:path';
import { makeHome } from '../e2e/harness.mjs';
import { program as builtProgram } from '../e2e/harness.mjs';
import { markdownThemeIds, startEditor } from '../e2e/editorHelpers.mjs';
import { option, positionalArguments } from './arguments.mjs';
import { gpuPresent, ensureDisplay } from './display.mjs';
import { loadGenerator } from './launch.mjs';

const themeMode = process.argv.includes('--themes');
const idleFirstMs =
  option('idle-first') === undefined ? undefined : Number(option('idle-first')) * 1000;
const firstKeys = Number(option('first-keys', 8));
const comparedProgram = option('compare') && resolve(option('compare'));
const positional = positionalArguments(['themes']);
const bursts = Number(positional[0] ?? 6);
const largeSize = Number(positional[1] ?? (themeMode ? 10 * 1024 : 5 * 1024 * 1024));
const runs = Math.max(1, Number(positional[2] ?? 1));
const themes = markdownThemeIds;
const baselineSize = 10 * 1024;
const keysPerBurst = 8;
const keyPauseMs = 90;
const pausesMs = [300, 1000];
const timerMs = 20;

const quantile = (values, q) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted.length === 0
    ? NaN
    : sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
};

/** The median of `values` (ms) and its text, with the range when there are several. */
function figure(values) {
  const median = quantile(values, 0.5);
  const range =
    values.length > 1
      ? ` [${Math.min(...values).toFixed(0)}–${Math.max(...values).toFixed(0)}]`
      : '';
  return { median, text: `${median.toFixed(1)} ms${range}` };
}

// Installed in the page: key latencies, timer lateness and frame times,
// each with the page-clock time it ended at.
const instrument = `
  const bench = (window.__bench = { keys: [], timers: [], frames: [], keyTimes: [], drawing: [] });
  document.addEventListener('keydown', () => {
    const start = performance.now();
    bench.keyTimes.push(start);
    requestAnimationFrame(() => {
      const frameStart = performance.now();
      const channel = new MessageChannel();
      channel.port1.onmessage = () => {
        const now = performance.now();
        bench.keys.push(now - start);
        bench.drawing.push(now - frameStart);
      };
      channel.port2.postMessage(0);
    });
  }, true);
  let due = performance.now() + ${timerMs};
  const tick = () => {
    const now = performance.now();
    bench.timers.push(now - due);
    due = now + ${timerMs};
    setTimeout(tick, ${timerMs});
  };
  setTimeout(tick, ${timerMs});
  let last = performance.now();
  const frame = (now) => {
    bench.frames.push([last, now]);
    last = now;
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
  bench.reset = () => { bench.keys = []; bench.timers = []; bench.frames = []; bench.keyTimes = []; bench.drawing = []; };
`;

/**
 * Types `bursts` bursts with `pauseMs` after each; answers the three
 * figures, and in `first` and `rest` the keystroke figures and the longest
 * frame of the first `firstKeys` keys (from the first key to the last one's
 * frame) apart from those of the keys after them.
 */
async function typeWithPauses(driver, pauseMs) {
  await driver.executeScript('window.__bench.reset()', []);
  const actions = [];
  for (let burst = 0; burst < bursts; burst++) {
    for (let i = 0; i < keysPerBurst; i++) {
      const key = 'typing at a human pace '[(burst * keysPerBurst + i) % 23];
      actions.push(
        { type: 'keyDown', value: key },
        { type: 'keyUp', value: key },
        { type: 'pause', duration: i + 1 < keysPerBurst ? keyPauseMs : pauseMs },
      );
    }
  }
  await driver.performActions([{ type: 'key', id: 'keyboard', actions }]);
  await driver.releaseActions();
  const { keys, timers, frames, keyTimes, drawing } = await driver.executeScript(
    'const b = window.__bench; return { keys: b.keys, timers: b.timers, frames: b.frames, keyTimes: b.keyTimes, drawing: b.drawing };',
    [],
  );
  // A pause runs from a burst's last key (plus a frame for it) to the next
  // burst's first key, or to the end of the run after the last burst.
  const pauses = [];
  for (let i = keysPerBurst - 1; i < keyTimes.length; i += keysPerBurst)
    pauses.push([keyTimes[i] + 50, keyTimes[i + 1] ?? Infinity]);
  let longestPauseFrame = 0;
  for (const [from, to] of frames)
    if (pauses.some(([start, end]) => to > start && to <= end))
      longestPauseFrame = Math.max(longestPauseFrame, to - from);
  const longestFrameBetween = (from, to) =>
    Math.max(0, ...frames.filter(([, end]) => end > from && end <= to).map(([s, e]) => e - s));
  const split = firstKeys < keys.length ? firstKeys : keys.length;
  const firstEnd = (keyTimes[split - 1] ?? 0) + (keys[split - 1] ?? 0);
  const part = (slice, from, to) => ({
    keyP95: quantile(slice, 0.95),
    keyMedian: quantile(slice, 0.5),
    keyMax: Math.max(...slice),
    longestFrame: longestFrameBetween(from, to),
  });
  return {
    keyP95: quantile(keys, 0.95),
    drawingP95: quantile(drawing, 0.95),
    timerP95: quantile(timers, 0.95),
    longestPauseFrame,
    keys: keys.length,
    first: part(keys.slice(0, split), keyTimes[0] ?? 0, firstEnd),
    rest: part(keys.slice(split), firstEnd, Infinity),
  };
}

/** Makes `theme` the Markdown theme of the window, or none (the base look) for null. */
async function applyTheme(driver, theme) {
  await driver.executeAsyncScript(
    `const [theme, done] = arguments;
     if (theme === null) document.documentElement.removeAttribute('data-md-theme');
     else window.dispatchEvent(new CustomEvent('vorlane-native-menu', { detail: 'theme:' + theme }));
     const ready = () => (document.documentElement.dataset.mdTheme ?? null) === theme;
     const wait = () => (ready() ? requestAnimationFrame(() => requestAnimationFrame(() => done())) : setTimeout(wait, 20));
     wait();`,
    [theme],
  );
}

/**
 * Opens a generated document of `size` bytes and types into it at every
 * pause length, once per look in `looks` (a theme id, or null for the base
 * look, or undefined to leave the window as it starts); answers the figures
 * per look and pause length.
 */
async function measureDocument(
  generateMarkdown,
  size,
  looks = [undefined],
  pauses = pausesMs,
  { binary = builtProgram, idleMs = 0 } = {},
) {
  const home = makeHome();
  const file = join(home.home, 'document.md');
  writeFileSync(file, generateMarkdown(size));
  const app = await startEditor({ home, args: [file], binary });
  try {
    const driver = app.driver;
    // The element once the page shows it (a large document's editor is
    // built over a few frames after its tab appears).
    const element = async (script) => {
      for (let tries = 0; ; tries++) {
        const found = await driver.executeScript(script, []);
        if (found) return Object.values(found)[0];
        if (tries >= 200) throw new Error(`not shown: ${script}`);
        await new Promise((r) => setTimeout(r, 50));
      }
    };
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
    await driver.executeScript(instrument, []);
    if (idleMs > 0) await new Promise((r) => setTimeout(r, idleMs));
    const results = [];
    for (const look of looks) {
      if (look !== undefined) await applyTheme(driver, look);
      const figures = {};
      for (const pauseMs of pauses) figures[pauseMs] = await typeWithPauses(driver, pauseMs);
      results.push(figures);
    }
    return results;
  } finally {
    // Desktop services started for the run may still hold a mount in its home;
    // a leftover temporary folder is no reason to lose the figures.
    await app.close({ keepHome: true });
    try {
      rmSync(home.home, { recursive: true, force: true });
    } catch {
      // left for the system's temporary-folder clean-up
    }
  }
}

const stopDisplay = ensureDisplay();
/** The theme comparison: every theme's figures beside the base look's, from one window. */
async function compareThemes(generateMarkdown) {
  const looks = [null, ...themes, null];
  const results = await measureDocument(generateMarkdown, largeSize, looks, [300]);
  const figures = results.map((byPause) => byPause[300]);
  const baseRuns = [figures[0], figures[figures.length - 1]];
  const base = {
    keyP95: (baseRuns[0].keyP95 + baseRuns[1].keyP95) / 2,
    timerP95: (baseRuns[0].timerP95 + baseRuns[1].timerP95) / 2,
    longestPauseFrame: (baseRuns[0].longestPauseFrame + baseRuns[1].longestPauseFrame) / 2,
  };
  console.log(
    `App typing by Markdown theme: ${(largeSize / 1024).toFixed(0)} KB document, ${bursts} bursts of ${keysPerBurst} keys, 300 ms pauses${gpuPresent() ? '' : ', software rendering'}; load average ${loadavg()[0].toFixed(1)}`,
  );
  console.log(
    '  look'.padEnd(14) +
      'key→frame p95'.padStart(15) +
      'ratio'.padStart(7) +
      'timer p95'.padStart(12) +
      'longest frame'.padStart(15) +
      'ratio'.padStart(7),
  );
  const row = (name, f) =>
    console.log(
      `  ${name.padEnd(12)}${f.keyP95.toFixed(1).padStart(12)} ms${(f.keyP95 / Math.max(base.keyP95, 1)).toFixed(2).padStart(6)}×${f.timerP95.toFixed(1).padStart(9)} ms${f.longestPauseFrame.toFixed(1).padStart(12)} ms${(f.longestPauseFrame / Math.max(base.longestPauseFrame, 1)).toFixed(2).padStart(6)}×`,
    );
  row('base (first)', baseRuns[0]);
  themes.forEach((theme, index) => row(theme, figures[index + 1]));
  row('base (last)', baseRuns[1]);
  console.log('  aim: every theme within 1.10× of the base (mean of the two base runs)');
}

/** The size comparison: the 10 KB baseline beside the large document, at every pause length. */
async function compareSizes(generateMarkdown) {
  const baselineRuns = [];
  const largeRuns = [];
  for (let run = 0; run < runs; run++) {
    baselineRuns.push((await measureDocument(generateMarkdown, baselineSize))[0]);
    largeRuns.push((await measureDocument(generateMarkdown, largeSize))[0]);
  }
  const mb = (largeSize / 1048576).toFixed(1);
  console.log(
    `App typing benchmark: ${bursts} bursts of ${keysPerBurst} keys (one every ${keyPauseMs} ms) per pause length${runs > 1 ? `, median [range] of ${runs} runs` : ''}${gpuPresent() ? '' : ', software rendering'}; load average ${loadavg()[0].toFixed(1)}`,
  );
  const row = (name, a, b) => {
    const x = figure(a);
    const y = figure(b);
    console.log(
      `    ${name.padEnd(30)} ${x.text.padStart(runs > 1 ? 17 : 11)} ${y.text.padStart(runs > 1 ? 17 : 11)} ${(y.median / Math.max(x.median, 1)).toFixed(2).padStart(6)}×`,
    );
  };
  for (const pauseMs of pausesMs) {
    const a = baselineRuns.map((figures) => figures[pauseMs]);
    const b = largeRuns.map((figures) => figures[pauseMs]);
    console.log(
      `  pauses of ${pauseMs} ms`.padEnd(34) +
        '10 KB'.padStart(runs > 1 ? 17 : 11) +
        `${mb} MB`.padStart(runs > 1 ? 18 : 12) +
        'ratio'.padStart(7),
    );
    const pick = (runsOf, key) => runsOf.map((figures) => figures[key]);
    row('keystroke→frame p95', pick(a, 'keyP95'), pick(b, 'keyP95'));
    row('  of it, the frame itself p95', pick(a, 'drawingP95'), pick(b, 'drawingP95'));
    row(`${timerMs} ms timer lateness p95`, pick(a, 'timerP95'), pick(b, 'timerP95'));
    row('longest frame in a pause', pick(a, 'longestPauseFrame'), pick(b, 'longestPauseFrame'));
  }
  console.log(
    `  aims: ${mb} MB within 1.3× of 10 KB on all three; no frame over 100 ms in a pause`,
  );
}

/**
 * Typing after an idle window: each document opened and left idle for
 * `idleFirstMs` first, by this build and the compared one in turn; the
 * first keys' figures apart from the rest's.
 */
async function compareAfterIdle(generateMarkdown) {
  const programs = [['this build', builtProgram]];
  if (comparedProgram) programs.push(['compared', comparedProgram]);
  const sizes = [baselineSize, largeSize];
  // results[size][program] = figures of each run
  const results = sizes.map(() => programs.map(() => []));
  for (let run = 0; run < runs; run++)
    for (const [s, size] of sizes.entries())
      for (const [p, [, binary]] of programs.entries()) {
        const [byPause] = await measureDocument(generateMarkdown, size, [undefined], [300], {
          binary,
          idleMs: idleFirstMs,
        });
        results[s][p].push(byPause[300]);
      }
  console.log(
    `App typing after ${idleFirstMs / 1000} s idle: ${bursts} bursts of ${keysPerBurst} keys, 300 ms pauses, first ${firstKeys} keys apart${runs > 1 ? `, median [range] of ${runs} runs` : ''}${gpuPresent() ? '' : ', software rendering'}; load average ${loadavg()[0].toFixed(1)}`,
  );
  if (comparedProgram) console.log(`  compared: ${comparedProgram}`);
  const width = runs > 1 ? 18 : 12;
  for (const [s, size] of sizes.entries()) {
    const label =
      size >= 1048576 ? `${(size / 1048576).toFixed(1)} MB` : `${(size / 1024).toFixed(0)} KB`;
    console.log(
      `  ${label}`.padEnd(40) +
        programs.map(([name]) => name.padStart(width)).join('') +
        (programs.length > 1 ? 'ratio'.padStart(8) : ''),
    );
    const row = (name, pick) => {
      const cells = programs.map((_, p) => figure(results[s][p].map(pick)));
      const ratio =
        cells.length > 1
          ? `${(cells[0].median / Math.max(cells[1].median, 1)).toFixed(2).padStart(7)}×`
          : '';
      console.log(
        `    ${name.padEnd(36)}${cells.map((c) => c.text.padStart(width)).join('')}${ratio}`,
      );
    };
    row(`first ${firstKeys} keys: key→frame median`, (f) => f.first.keyMedian);
    row(`first ${firstKeys} keys: key→frame p95`, (f) => f.first.keyP95);
    row(`first ${firstKeys} keys: key→frame longest`, (f) => f.first.keyMax);
    row(`first ${firstKeys} keys: longest frame`, (f) => f.first.longestFrame);
    row('the rest: key→frame p95', (f) => f.rest.keyP95);
    row('the rest: longest frame', (f) => f.rest.longestFrame);
    row(`${timerMs} ms timer lateness p95`, (f) => f.timerP95);
  }
  console.log('  aim after a release: first keys p95 < 50 ms, no frame over 100 ms');
}

try {
  const { generateMarkdown } = await loadGenerator();
  if (themeMode) await compareThemes(generateMarkdown);
  else if (idleFirstMs !== undefined) await compareAfterIdle(generateMarkdown);
  else await compareSizes(generateMarkdown);
} finally {
  stopDisplay();
}
