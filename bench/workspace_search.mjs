// Workspace benchmarks on the real program, each figure beside its baseline
// from the same run:
// - search in files over 2,000 generated Markdown documents (about 50 MB,
//   nested, a few large), plain and regular expression, from the search's
//   start to its first results on screen and to its end, against
//   `grep -rci` / `grep -rcE` on the same folder; with the longest frame
//   gap during the search against the longest while idle;
// - a flat folder of 20,000 files expanded to rows shown and to its whole
//   listing in (the scroll bar at full length), against `ls` of the same
//   folder right before (three folders, one expansion each);
// - a filter keystroke to the next frame over a nested tree of 20,000 files,
//   against a tree of 200;
// - a burst of 5,000 new files under a watched folder: `list_dir` calls the
//   tree makes for it;
// - a find-field keystroke to the next frame over a 5 MB document, against
//   a 10 KB one.
// Prints figures only. Starts its own Xvfb when no display is set.
//
//   dbus-run-session -- node bench/workspace_search.mjs
//   VORLANE_BENCH_SEARCH_ONLY=1 dbus-run-session -- node bench/workspace_search.mjs
//   VORLANE_BENCH_TREE_ONLY=1 dbus-run-session -- node bench/workspace_search.mjs
//   VORLANE_BENCH_SEARCH_ONLY=1 VORLANE_BENCH_BASELINE=../other/build/vorlane \
//     dbus-run-session -- node bench/workspace_search.mjs
//   VORLANE_BENCH_TREE_ONLY=1 VORLANE_BENCH_BASELINE=../other/build/vorlane \
//     dbus-run-session -- node bench/workspace_search.mjs
import { spawnSync } from 'node:child_process';
import { mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { loadavg } from 'node:os';
import { join, resolve } from 'node:path';
import { makeHome, program, waitInPage } from '../e2e/harness.mjs';
import { answerDialogs, englishSettings, menu, startEditor } from '../e2e/editorHelpers.mjs';
import { gpuPresent, ensureDisplay } from './display.mjs';

const quantile = (sorted, q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
const median = (values) =>
  quantile(
    values.toSorted((a, b) => a - b),
    0.5,
  );
// VORLANE_BENCH_BASELINE=PROGRAM runs the search rounds and the folder
// expansions on that build of the program too, in turns with this one, and
// prints both.
const baselineProgram = process.env.VORLANE_BENCH_BASELINE
  ? resolve(process.env.VORLANE_BENCH_BASELINE)
  : '';
// Rounds (a launch of each build) and searches per mode in a round (each
// paired with a grep run): VORLANE_BENCH_ROUNDS, VORLANE_BENCH_RUNS.
const searchRounds = Number(process.env.VORLANE_BENCH_ROUNDS ?? (baselineProgram ? 3 : 1));
const searchRunsPerRound = Number(process.env.VORLANE_BENCH_RUNS ?? 5);
/** The load average of the last minute. */
const loadAverage = () => loadavg()[0];
// VORLANE_BENCH_SEARCH_ONLY=1 measures search in files alone;
// VORLANE_BENCH_TREE_ONLY=1 everything but search in files.
const searchOnly = process.env.VORLANE_BENCH_SEARCH_ONLY === '1';
const treeOnly = process.env.VORLANE_BENCH_TREE_ONLY === '1';
const ms = (value) => `${value.toFixed(1)} ms`;
const words =
  'alpha beta gamma delta notes plan markdown editor search folder tree river stone'.split(' ');

/** A paragraph of pseudo-random words; `needle` once in a while. */
function paragraph(seed, length) {
  let text = '';
  let state = seed;
  while (text.length < length) {
    state = (state * 1103515245 + 12345) & 0x7fffffff;
    text +=
      (state % 97 === 0 ? 'Needle' : words[state % words.length]) + (state % 11 === 0 ? '\n' : ' ');
  }
  return text;
}

/** 2,000 documents in nested folders (4 levels), a few of them large. */
function generateWorkspace(dir) {
  let count = 0;
  for (let a = 0; a < 10; a++) {
    for (let b = 0; b < 10; b++) {
      const folder = join(dir, `area-${a}`, `topic-${b}`, b % 2 ? 'drafts' : 'final');
      mkdirSync(folder, { recursive: true });
      for (let c = 0; c < 20; c++) {
        const large = count % 400 === 0;
        writeFileSync(
          join(folder, `note-${count}.md`),
          `# Note ${count}\n\n` + paragraph(count + 1, large ? 2_000_000 : 20_000),
        );
        count++;
      }
    }
  }
  return count;
}

/** The CPU time this process's children have used, in ms (to a tick). */
function childrenCpu() {
  const stat = readFileSync('/proc/self/stat', 'utf8');
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  // cutime and cstime, in clock ticks of 10 ms.
  return (Number(fields[13]) + Number(fields[14])) * 10;
}

/** grep's time and CPU time (to a tick) over `dir`, in ms. */
function timeGrep(args, query, dir) {
  const cpu = childrenCpu();
  const start = process.hrtime.bigint();
  // In a UTF-8 locale, as the search itself is Unicode-aware; the counts
  // are read through a pipe: with its output on /dev/null grep stops at
  // each file's first match.
  spawnSync('grep', [...args, query, dir], {
    stdio: ['ignore', 'pipe', 'ignore'],
    maxBuffer: 64 << 20,
    env: { ...process.env, LC_ALL: 'C.UTF-8' },
  });
  return { time: Number(process.hrtime.bigint() - start) / 1e6, cpu: childrenCpu() - cpu };
}

/**
 * The CPU time, in ms, of every thread of the processes started with this
 * home (the program, its web and network processes), from the scheduler's
 * nanosecond counts: the total and the time per "process/thread" name
 * (threads of one name summed), which tells the back end's share (the
 * window's thread, the job's workers) from the page's (the web process).
 */
function programCpu(home) {
  let total = 0;
  const byThread = new Map();
  for (const pid of readdirSync('/proc')) {
    if (!/^\d+$/.test(pid)) continue;
    try {
      const environment = readFileSync(`/proc/${pid}/environ`, 'utf8').split('\0');
      if (!environment.includes(`HOME=${home.home}`)) continue;
      const process = readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
      if (/WebKitWebDriver/.test(process)) continue;
      for (const thread of readdirSync(`/proc/${pid}/task`)) {
        const time =
          Number(readFileSync(`/proc/${pid}/task/${thread}/schedstat`, 'utf8').split(' ')[0]) / 1e6;
        const name = `${process}/${readFileSync(`/proc/${pid}/task/${thread}/comm`, 'utf8').trim()}`;
        total += time;
        byThread.set(name, (byThread.get(name) ?? 0) + time);
      }
    } catch {
      // gone meanwhile, or not ours to read
    }
  }
  return { total, byThread };
}

/** The CPU time per thread name used between two `programCpu` readings. */
function cpuSpent(before, after) {
  const spent = new Map();
  for (const [name, time] of after.byThread)
    spent.set(name, time - (before.byThread.get(name) ?? 0));
  return { total: after.total - before.total, byThread: spent };
}

const stopDisplay = ensureDisplay();

const frameProbe = `
  window.__gaps = { max: 0, running: true, last: performance.now() };
  const tick = (now) => {
    const g = window.__gaps;
    g.max = Math.max(g.max, now - g.last);
    g.last = now;
    if (g.running) requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);`;

async function maxFrameGap(driver, during) {
  await driver.executeScript(frameProbe, []);
  await during();
  return driver.executeScript('window.__gaps.running = false; return window.__gaps.max;', []);
}

/** Keystroke to next frame, for `keys` typed into the element the script finds. */
async function keystrokeFrames(driver, elementScript, keys) {
  const element = Object.values(await driver.executeScript(`return ${elementScript};`, []))[0];
  await driver.executeScript(
    // One listener per page: a second measure in the same window (the
    // filter over two trees) would otherwise count each key twice.
    `window.__keyFrames = [];
     if (!window.__keyFramesListening) {
       window.__keyFramesListening = true;
       document.addEventListener('keydown', () => {
         const start = performance.now();
         requestAnimationFrame(() => {
           const channel = new MessageChannel();
           channel.port1.onmessage = () => window.__keyFrames.push(performance.now() - start);
           channel.port2.postMessage(0);
         });
       }, true);
     }`,
    [],
  );
  await driver.elementClick(element);
  const actions = [];
  for (const key of keys) {
    actions.push(
      { type: 'keyDown', value: key },
      { type: 'keyUp', value: key },
      { type: 'pause', duration: 120 },
    );
  }
  await driver.performActions([{ type: 'key', id: 'keyboard', actions }]);
  await new Promise((r) => setTimeout(r, 500));
  return (await driver.executeScript('return window.__keyFrames', [])).sort((a, b) => a - b);
}

const apps = [];
async function open(
  home,
  settings = englishSettings({ sidebarVisible: true, defaultSidebarTab: 'files' }),
  binary = program,
) {
  const app = await startEditor({ home, settings, binary });
  apps.push(app);
  return app;
}

/** Closes a section's program: one instance runs at a time (a second launch hands over to it). */
async function close(app) {
  apps.splice(apps.indexOf(app), 1);
  await app.close({ keepHome: true });
  try {
    rmSync(app.home.home, { recursive: true, force: true });
  } catch {
    // left for the system's temporary-folder clean-up
  }
}

async function openFolder(app, folder) {
  answerDialogs(app.home, [folder]);
  await menu(app.driver, 'File', 'Open Folder…');
  await waitInPage(app.driver, `() => document.querySelector('.tree-root')`, 30_000);
}

const grepArgsOf = { plain: ['-rci'], regex: ['-rcE'] };

/**
 * One round of searches in the open folder: the idle frame gap, then per
 * mode `searchRunsPerRound` searches, each followed by grep over the same
 * folder so both see the same load. Each search also counts the CPU time
 * the program's processes used over it (the query cleared and typed, the
 * search, its end): on a machine whose cores are all busy, that is what
 * the search's time grows with.
 */
async function searchRuns({ driver, home }, dir) {
  await driver.setTimeouts(undefined, undefined, 300_000);
  await menu(driver, 'View', 'Search in Files');
  await waitInPage(driver, `() => document.querySelector('.global-search-modal')`);
  const idle = await maxFrameGap(driver, () => new Promise((r) => setTimeout(r, 1500)));
  const runs = { plain: [], regex: [] };
  for (const mode of ['plain', 'regex']) {
    for (let run = 0; run < searchRunsPerRound; run++) {
      if (mode === 'regex' && run === 0) {
        await driver.executeScript(
          `[...document.querySelectorAll('.global-search-options label')].find((l) => /Regular/.test(l.textContent)).querySelector('input').click();`,
          [],
        );
      }
      // Regular expressions match case as written; plain search ignores it.
      const query = mode === 'regex' || run % 2 === 0 ? 'Needle' : 'needle';
      // From the search's start (the query set, plus the dialog's 280 ms
      // pause) to the first results drawn and to the end of the search
      // (its "searching" gone, every result in).
      let times = {};
      const cpuBefore = programCpu(home);
      const gap = await maxFrameGap(driver, async () => {
        times = await driver.executeAsyncScript(
          `const [query, done] = arguments;
           performance.clearMeasures();
           const input = document.querySelector('.global-search-input');
           const set = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
           set.call(input, ''); input.dispatchEvent(new Event('input', { bubbles: true }));
           setTimeout(() => {
             set.call(input, query); input.dispatchEvent(new Event('input', { bubbles: true }));
             const start = performance.now() + 280;
             // The first results: the frame after they are put in the page.
             let first = 0;
             const body = document.querySelector('.global-search-body');
             const observer = new MutationObserver(() => {
               if (!body.querySelector('.global-search-item, .global-search-empty')) return;
               observer.disconnect();
               requestAnimationFrame(() => { first = performance.now() - start; });
             });
             observer.observe(body, { childList: true, subtree: true });
             const poll = () => {
               const shown = document.querySelector('.global-search-item, .global-search-empty');
               if (shown && !document.querySelector('.global-search-progress, .global-search-loading'))
                 requestAnimationFrame(() => {
                   const batches = performance.getEntriesByName('vorlane:search:batch');
                   done({
                     first,
                     elapsed: performance.now() - start,
                     batches: batches.length,
                     handling: batches.reduce((t, e) => t + e.duration, 0),
                     longestBatch: Math.max(0, ...batches.map((e) => e.duration)),
                     lastBatch: batches.length ? batches[batches.length - 1].startTime - start : 0,
                     count: document.querySelector('.search-result-pages-text')?.textContent ??
                       document.querySelectorAll('.global-search-item').length,
                   });
                 });
               else setTimeout(poll, 2);
             };
             setTimeout(poll, 280);
           }, 50);`,
          [query],
        );
      });
      const cpu = cpuSpent(cpuBefore, programCpu(home));
      const grep = timeGrep(grepArgsOf[mode], 'Needle', dir);
      runs[mode].push({
        ...times,
        gap,
        cpu: cpu.total,
        cpuByThread: cpu.byThread,
        grep: grep.time,
        grepCpu: grep.cpu,
        ratio: times.elapsed / grep.time,
      });
    }
  }
  return { idle, runs };
}

try {
  console.log(`Workspace benchmarks${gpuPresent() ? '' : ' (software rendering)'}`);

  // Search in files: rounds of this build and, with a baseline program,
  // that one, in turns (each round launches the program afresh on the same
  // folder), so both see the same load.
  if (!treeOnly) {
    const folderHome = makeHome();
    const dir = join(folderHome.home, 'workspace');
    const documents = generateWorkspace(dir);
    const bytes = Number(spawnSync('du', ['-sb', dir]).stdout.toString().split('\t')[0]);
    const builds = [{ name: 'this build', binary: program, runs: {}, idle: [] }];
    if (baselineProgram)
      builds.push({ name: 'baseline', binary: baselineProgram, runs: {}, idle: [] });
    const load = [];
    for (let round = 0; round < searchRounds; round++) {
      // The order turns each round, so neither build always goes first.
      const order = round % 2 ? [...builds].reverse() : builds;
      for (const build of order) {
        load.push(loadAverage());
        const app = await open(makeHome(), undefined, build.binary);
        await openFolder(app, dir);
        const { idle, runs } = await searchRuns(app, dir);
        build.idle.push(idle);
        for (const [mode, list] of Object.entries(runs)) (build.runs[mode] ??= []).push(...list);
        await close(app);
      }
    }
    rmSync(folderHome.home, { recursive: true, force: true });
    console.log(
      `  search in files, ${documents} documents (${(bytes / 1e6).toFixed(0)} MB), ${searchRounds} round(s) of ${searchRunsPerRound} pair(s) per mode and build; load average ${Math.min(...load).toFixed(1)}–${Math.max(...load).toFixed(1)}`,
    );
    for (const mode of ['plain', 'regex']) {
      for (const build of builds) {
        const runs = build.runs[mode];
        const best = [...runs].sort((a, b) => a.elapsed - b.elapsed)[runs.length >> 1];
        const gaps = runs.map((run) => run.gap).sort((a, b) => a - b);
        const label = baselineProgram ? ` [${build.name}]` : '';
        console.log(
          `  search in files, ${mode}${label}: start→all results ${ms(best.elapsed)} (median of ${runs.length}; ${best.count} results) vs grep ${grepArgsOf[mode].join(' ')} ${ms(median(runs.map((run) => run.grep)))} (median of the interleaved) = ${median(runs.map((run) => run.ratio)).toFixed(2)}× (median of the pairs' ratios); aim ≤ 2×`,
        );
        console.log(
          `    page: ${best.batches} batches handled in ${ms(best.handling)} (longest ${ms(best.longestBatch)}), last one ${ms(best.lastBatch)} after the start`,
        );
        console.log(
          `    CPU time of the program over a search ${ms(median(runs.map((run) => run.cpu)))} (median) vs grep's ${ms(median(runs.map((run) => run.grepCpu)))}`,
        );
        // The threads that used the most, each by its median over the runs.
        const names = new Set(runs.flatMap((run) => [...run.cpuByThread.keys()]));
        const split = [...names]
          .map((name) => [name, median(runs.map((run) => run.cpuByThread.get(name) ?? 0))])
          .filter(([, time]) => time >= 1)
          .sort((a, b) => b[1] - a[1])
          .slice(0, 6);
        console.log(
          `      by thread (medians): ${split.map(([name, time]) => `${name} ${ms(time)}`).join(', ')}`,
        );
        console.log(
          `    first results on screen ${ms(median(runs.map((run) => run.first)))} (median; aim ≤ 150 ms); longest frame gap while searching ${ms(gaps[gaps.length - 1])} (worst of ${runs.length}; median ${ms(median(gaps))}) vs idle ${ms(Math.max(...build.idle))}; aim < 100 ms`,
        );
      }
    }
  }

  // A flat folder of 20,000 files, and the filter over nested trees.
  if (!searchOnly) {
    const home = makeHome();
    const dir = join(home.home, 'big');
    // Three flat folders, so that each expansion (the tree lists a folder
    // once) has an `ls` of its own folder right before it.
    const flatFolders = ['flat', 'flat-b', 'flat-c'];
    for (const name of flatFolders) {
      mkdirSync(join(dir, name), { recursive: true });
      for (let i = 0; i < 20_000; i++)
        writeFileSync(join(dir, name, `file-${String(i).padStart(5, '0')}.md`), '');
    }
    const nested = join(home.home, 'nested');
    const small = join(home.home, 'small');
    for (const [root, total] of [
      [nested, 20_000],
      [small, 200],
    ]) {
      for (let i = 0; i < total; i++) {
        const folder = join(root, `d${i % 20}`, `e${Math.floor(i / 20) % 10}`);
        mkdirSync(folder, { recursive: true });
        writeFileSync(join(folder, `n${i}.md`), '');
      }
    }
    /** `ls` listing `folder` (sorted, names written to a pipe), its start included. */
    const lsTime = (folder) => {
      const start = performance.now();
      spawnSync('ls', [folder], { maxBuffer: 64 * 1024 * 1024 });
      return performance.now() - start;
    };
    /** A bare list_dir call, then each flat folder expanded once (an `ls` of it right before). */
    const expandFlatFolders = async (driver) => {
      const bare = await driver.executeAsyncScript(
        `const [path, done] = arguments; const start = performance.now();
         window.__VORLANE__.invoke('list_dir', { path }).then(() => done(performance.now() - start));`,
        [join(dir, 'flat')],
      );
      const expansions = [];
      for (const name of flatFolders) {
        const ls = lsTime(join(dir, name));
        const expand = await driver.executeAsyncScript(
          `const [name, done] = arguments;
           const row = [...document.querySelectorAll('.tree-row')].find((r) => r.querySelector('.tree-name')?.textContent === name);
           const start = performance.now();
           row.querySelector('.tree-chevron').click();
           const since = (name) => performance.getEntriesByName(name).filter((e) => e.startTime >= start).at(-1);
           const call = (entry) => (entry ? [entry.startTime - start, entry.duration] : null);
           // The whole listing is in when the tree is as long as all its
           // rows (the scroll bar at its full length): the folder's 20,000
           // and the root's four.
           const whole = () => {
             const tree = document.querySelector('.tree');
             const row = tree.querySelector('.tree-row');
             return row && tree.offsetHeight >= 20_004 * row.offsetHeight;
           };
           let shown = null;
           const poll = () => {
             if (!shown && [...document.querySelectorAll('.tree-name')].some((n) => n.textContent === 'file-00000.md'))
               requestAnimationFrame(() => {
                 shown = { time: performance.now() - start, rows: document.querySelectorAll('.tree-row').length };
                 pollWhole();
               });
             else setTimeout(poll, 1);
           };
           const pollWhole = () => {
             if (whole())
               requestAnimationFrame(() => {
                 done({ ...shown, whole: performance.now() - start,
                        head: call(since('vorlane:tree:list-dir-head')), listing: call(since('vorlane:tree:list-dir')) });
               });
             else setTimeout(pollWhole, 1);
           };
           poll();`,
          [name],
        );
        expansions.push({ ...expand, ls, load: loadAverage() });
        // Folded again, so the next folder's rows are the ones looked for.
        await driver.executeScript(
          `const row = [...document.querySelectorAll('.tree-row')].find((r) => r.querySelector('.tree-name')?.textContent === arguments[0]);
           row.querySelector('.tree-chevron').click();`,
          [name],
        );
      }
      return { bare, expansions };
    };
    // With a baseline program, launches of each build in turns
    // (VORLANE_BENCH_TREE_ROUNDS, default 3), each expanding the three
    // folders afresh; the figures are printed per build.
    const treeBuilds = [{ name: 'this build', binary: program, bare: [], expansions: [] }];
    if (baselineProgram)
      treeBuilds.push({ name: 'baseline', binary: baselineProgram, bare: [], expansions: [] });
    const treeRounds = baselineProgram ? Number(process.env.VORLANE_BENCH_TREE_ROUNDS ?? 3) : 0;
    for (let round = 0; round < treeRounds; round++) {
      for (const build of round % 2 ? [...treeBuilds].reverse() : treeBuilds) {
        const launched = await open(makeHome(), undefined, build.binary);
        await openFolder(launched, dir);
        const { bare, expansions } = await expandFlatFolders(launched.driver);
        build.bare.push(bare);
        build.expansions.push(...expansions);
        await close(launched);
      }
    }
    const app = await open(home);
    const driver = app.driver;
    await openFolder(app, dir);
    if (!baselineProgram) {
      const { bare, expansions } = await expandFlatFolders(driver);
      treeBuilds[0].bare.push(bare);
      treeBuilds[0].expansions.push(...expansions);
    } else {
      // The burst below finds the three flat folders loaded, as without a baseline.
      await expandFlatFolders(driver);
    }
    for (const build of treeBuilds) {
      const label = baselineProgram ? ` [${build.name}]` : '';
      // A build that opens a folder in two steps shows its rows after the
      // head's call (list_dir_head) and has the whole listing (list_dir)
      // after; one without shows them after its one list_dir call.
      for (const { time, rows, whole, ls, load, head, listing } of build.expansions) {
        const first = head ?? listing;
        console.log(
          `  20,000-file folder expanded to rows shown${label} ${ms(time)} (${rows} rows in the page) vs ls ${ms(ls)} right before = ${(time / ls).toFixed(2)}×; aim ≤ 1.5×; whole listing in (scroll bar full length) ${ms(whole)} = ${(whole / ls).toFixed(2)}× ls (load ${load.toFixed(1)})` +
            (head
              ? `\n    the tree's list_dir_head call ${ms(head[1])}, from ${ms(head[0])} after the click`
              : '') +
            (listing
              ? `\n    the tree's list_dir call ${ms(listing[1])}, from ${ms(listing[0])} after the click`
              : '') +
            (first ? `; rows shown ${ms(time - first[0] - first[1])} after the first answer` : ''),
        );
      }
      console.log(
        `    median${label} rows shown ${median(build.expansions.map(({ time, ls }) => time / ls)).toFixed(2)}× ls, whole listing in ${median(build.expansions.map(({ whole, ls }) => whole / ls)).toFixed(2)}× ls (of ${build.expansions.length} pairs); bare list_dir ${ms(median(build.bare))}`,
      );
    }

    // A burst of new files under the watched, expanded folder: the tree's
    // listings (its "vorlane:tree:list-dir" measures) and the folder events.
    await driver.executeScript(
      `[...document.querySelectorAll('.tree-row')].find((r) => r.querySelector('.tree-name')?.textContent === 'flat').querySelector('.tree-chevron').click();`,
      [],
    );
    await driver.executeScript(
      `performance.clearMeasures('vorlane:tree:list-dir');
       window.__dirEvents = 0;
       window.__VORLANE__.listen('dir-changed', () => { window.__dirEvents += 1; });`,
      [],
    );
    for (let i = 0; i < 5000; i++) writeFileSync(join(dir, 'flat', `burst-${i}.md`), '');
    const counts = () =>
      driver.executeScript(
        `return [performance.getEntriesByName('vorlane:tree:list-dir').length, window.__dirEvents];`,
        [],
      );
    // Settled: nothing new for 2 s.
    let last = await counts();
    let stableSince = Date.now();
    const burstDeadline = Date.now() + 60_000;
    while (Date.now() - stableSince < 2000 && Date.now() < burstDeadline) {
      await new Promise((r) => setTimeout(r, 200));
      const now = await counts();
      if (now[0] !== last[0] || now[1] !== last[1]) stableSince = Date.now();
      last = now;
    }
    console.log(
      `  burst of 5,000 new files in a watched, expanded folder: ${last[1]} "dir-changed" events, ${last[0]} list_dir calls by the tree (a refresh lists the 4 loaded folders: the root and the three flat ones)`,
    );

    const filterFrames = {};
    for (const [name, root] of [
      ['200 files', small],
      ['20,000 files', nested],
    ]) {
      await driver.executeScript(
        `document.querySelector('.tree-row.tree-root')?.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, clientX: 50, clientY: 50 }))`,
        [],
      );
      await driver.executeScript(
        `[...document.querySelectorAll('.context-menu [role=menuitem]')].find((i) => /Remove from Workspace/.test(i.textContent))?.click()`,
        [],
      );
      await openFolder(app, root);
      filterFrames[name] = await keystrokeFrames(
        driver,
        `document.querySelector('.tree-filter-input')`,
        ['n', '1', '2', '\uE003', '\uE003', '\uE003', 'e', '5', '\uE003', '\uE003'],
      );
      await driver.executeScript(
        `const input = document.querySelector('.tree-filter-input');
         Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, '');
         input.dispatchEvent(new Event('input', { bubbles: true }));`,
        [],
      );
    }
    const p95 = (name) => quantile(filterFrames[name], 0.95);
    console.log(
      `  filter keystroke→frame p95: nested 20,000 files ${ms(p95('20,000 files'))} vs 200 files ${ms(p95('200 files'))} = ${(p95('20,000 files') / p95('200 files')).toFixed(2)}×; aim ≤ 2× (load ${loadAverage().toFixed(1)})`,
    );
    // Ten keys make the p95 their slowest one; the median and every key
    // beside it tell one stalled frame from a slow filter.
    for (const name of ['20,000 files', '200 files'])
      console.log(
        `    ${name}: median ${ms(median(filterFrames[name]))}; each key (sorted) ${filterFrames[name].map((time) => time.toFixed(0)).join(' ')} ms`,
      );
    await close(app);
  }

  // The find field over a 5 MB document against a 10 KB one.
  if (!searchOnly) {
    const home = makeHome();
    const results = {};
    for (const [name, size] of [
      ['10 KB', 10 * 1024],
      ['5 MB', 5 * 1024 * 1024],
    ]) {
      const file = join(home.home, `doc-${size}.md`);
      writeFileSync(file, paragraph(7, size));
      const app = await open(home, englishSettings());
      answerDialogs(home, file);
      await menu(app.driver, 'File', 'Open…');
      // This document's own editor, not the one the session brought back
      // (the window reopens the document of the size before): find then
      // searches this document, and its open is over before the typing.
      await waitInPage(
        app.driver,
        `() => document.querySelector('.document-tab.is-active .document-tab-name')?.textContent === 'doc-${size}.md' &&
               document.querySelector('.document-editor-panel:not(.is-inactive) .cm-content')`,
        30_000,
      );
      await menu(app.driver, 'Edit', 'Find');
      await waitInPage(app.driver, `() => document.querySelector('.document-search-modal')`);
      results[name] = await keystrokeFrames(
        app.driver,
        `document.querySelector('.document-search-modal .global-search-input')`,
        [...'needle river stone'],
      );
      await app.close({ keepHome: true });
      apps.splice(apps.indexOf(app), 1);
    }
    rmSync(home.home, { recursive: true, force: true });
    const p95 = (name) => quantile(results[name], 0.95);
    console.log(
      `  find field keystroke→frame p95: 5 MB ${ms(p95('5 MB'))} vs 10 KB ${ms(p95('10 KB'))} = ${(p95('5 MB') / p95('10 KB')).toFixed(2)}×; aim ≤ 2×`,
    );
  }
} finally {
  for (const app of apps) {
    await app.close({ keepHome: true }).catch(() => undefined);
    try {
      rmSync(app.home.home, { recursive: true, force: true });
    } catch {
      // left for the system's temporary-folder clean-up
    }
  }
  stopDisplay();
}
