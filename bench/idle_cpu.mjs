// Idle CPU and memory benchmark: the share of one core the program (with
// its web processes) uses while nothing happens, on the welcome page and
// with a document open, and the memory (PSS) of all its processes at the
// end, beside the minimal WebKitGTK program measured in the same run, with
// each process's share (UI, web, network; "own" is the anonymous part, the
// rest is shared libraries whose share moves with what else runs).
//
// Each program is measured over the given time twice from one start: from
// 5 s after its first frame (the editor's caret still blinks for its first
// seconds: it rests ten seconds after the document took focus), and from
// 15 s (nothing left of start-up). CPU time is the scheduler's exact count
// per thread. The milliseconds per process kind of the first window show
// where the time went.
//
// Rounds: an idle window costs tens of milliseconds, and one wake-up more
// or less inside it (a collection, WebKit's memory check landing a second
// earlier or later, another program on the machine evicting caches) moves a
// single reading by a fifth or more. So each round starts every row at
// once, each program on a session bus of its own (the program claims its
// name on the bus), so that a row and the minimal program it is compared
// with live through the same moments of the machine; the ratio is taken
// within each round, and each figure is the median over the rounds with its
// range in brackets. Without a round count, 7 rounds are run (what
// `make bench` runs: about 6 minutes, the rows of a round running together):
// on a shared 8-core machine without a GPU, beside other benchmarks, three
// runs of 7 rounds gave medians within 0.3× of each other for each row, where
// the single rounds of one run spread over 1.4-3.4×.
//
// VORLANE_BENCH_COMPARE=PATH measures another build of the program too, in
// the same rounds (e.g. the build before a change), on lines marked
// "(compared)".
// VORLANE_BENCH_TIMELINE=1 also prints the CPU ms of each second after the
// first frame that used some, to tell which wake-up costs what: the update
// check 8 s after the App mounted (run by the shell: under a millisecond
// unless it finds an update), the engine's collections and the release of
// its shared script contexts ten seconds after the last page call, WebKit's
// memory check 30 s after the web process started.
// Starts its own Xvfb when no display is set. The memory here is read with
// the round's other programs alive, while PSS divides shared pages among
// whatever else runs on the machine: bench/memory.mjs measures each state
// beside a minimal program of its own at the same moment, for more document
// sizes and several rounds, and is the memory figure to quote.
//
//   node bench/idle_cpu.mjs [seconds] [document-size-in-bytes] [rounds]
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { gpuPresent, withDisplay } from './display.mjs';
import { launchProgram, loadGenerator } from './launch.mjs';
import { followCpu, memoryByKind } from './processes.mjs';

const seconds = Number(process.argv[2] ?? 30);
const documentSize = Number(process.argv[3] ?? 1024 * 1024);
const rounds = Math.max(1, Number(process.argv[4] ?? 7));
const compared = process.env.VORLANE_BENCH_COMPARE;
const showTimeline = process.env.VORLANE_BENCH_TIMELINE === '1';
/** The timeline leaves out seconds under this, in ms. */
const timelineFloorMs = 0.5;
/** When each measured window starts, in ms after the first frame. */
const windowStarts = [5000, 15000];

const { env, stop: stopDisplay } = withDisplay();
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/**
 * CPU share over each window (percent of one core, and ms by process kind)
 * and memory by process kind at the end, of `kind` started with `args`.
 * Resolves with { result, stop }: the program keeps running until `stop()`,
 * since a window that closes hands the keyboard focus to another one on
 * the display, and a focused program checks its open documents for outside
 * changes (a whole read of the document): a row still measuring when
 * another row's program quits would count that check.
 */
async function measure(kind, args = [], program = undefined) {
  const bus = await privateSessionBus();
  // Without a program given, `kind` decides: this build, or the minimal one.
  let running;
  try {
    running = await launchProgram(kind, {
      args,
      env: { ...env, DBUS_SESSION_BUS_ADDRESS: bus.address },
      ...(program ? { program } : {}),
    });
  } catch (error) {
    bus.stop();
    throw error;
  }
  const cpu = followCpu(running.child.pid);
  const stop = async () => {
    cpu.stop();
    await running.stop();
    bus.stop();
  };
  try {
    const started = Date.now();
    // A reading every second to the end of the last window: the windows are
    // taken from it, and so is the timeline.
    const marks = new Map();
    const end = Math.max(...windowStarts) + seconds * 1000;
    for (let at = 0; at <= end; at += 1000) {
      await sleep(Math.max(0, at - (Date.now() - started)));
      marks.set(at, { used: cpu.used(), wall: Date.now() - started });
    }
    const windows = windowStarts.map((at) => {
      const from = marks.get(at);
      const to = marks.get(at + seconds * 1000);
      const used = Object.fromEntries(
        Object.keys(to.used).map((key) => [key, to.used[key] - from.used[key]]),
      );
      return { percent: (100 * used.all) / (to.wall - from.wall), used };
    });
    const timeline = [];
    for (let at = 1000; at <= end; at += 1000)
      timeline.push(marks.get(at).used.all - marks.get(at - 1000).used.all);
    const memory = memoryByKind(running.child.pid);
    const pss = Object.values(memory).reduce((sum, kind) => sum + kind.pss, 0);
    cpu.stop();
    return { result: { windows, timeline, pss, memory }, stop };
  } catch (error) {
    await stop();
    throw error;
  }
}

/**
 * A session bus of its own (a dbus-daemon that is not a child of the
 * measured program, so its CPU is not counted); resolves with { address,
 * stop } once it listens.
 */
function privateSessionBus() {
  const daemon = spawn(
    'dbus-daemon',
    ['--session', '--nofork', '--nopidfile', '--print-address=1'],
    {
      stdio: ['ignore', 'pipe', 'ignore'],
    },
  );
  return new Promise((resolve, reject) => {
    let output = '';
    daemon.stdout.on('data', (chunk) => {
      output += chunk;
      if (output.includes('\n'))
        resolve({ address: output.slice(0, output.indexOf('\n')), stop: () => daemon.kill() });
    });
    daemon.once('error', reject);
    daemon.once('exit', () => reject(new Error('dbus-daemon ended before it listened')));
  });
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

/** "median" or "median [min–max]" of `values`, each with `digits` decimals. */
const spread = (values, digits) =>
  values.length === 1
    ? values[0].toFixed(digits)
    : `${median(values).toFixed(digits)} [${Math.min(...values).toFixed(digits)}–${Math.max(...values).toFixed(digits)}]`;

const folder = mkdtempSync(join(tmpdir(), 'vorlane-bench-doc-'));
try {
  const { generateMarkdown } = await loadGenerator();
  const file = join(folder, 'document.md');
  writeFileSync(file, generateMarkdown(documentSize));
  const sizeName = `${(documentSize / 1048576).toFixed(1)} MB document open`;
  const rows = [
    { name: 'minimal WebKitGTK program', kind: 'minimal' },
    { name: 'welcome page', kind: 'vorlane', args: [] },
    { name: sizeName, kind: 'vorlane', args: [file] },
  ];
  if (compared)
    rows.push(
      { name: 'welcome page (compared)', kind: 'vorlane', args: [], program: compared },
      { name: `${sizeName} (compared)`, kind: 'vorlane', args: [file], program: compared },
    );
  for (const row of rows) row.results = [];
  for (let round = 0; round < rounds; round++) {
    // Every row of a round at once: each ratio below is taken between
    // programs that lived through the same seconds of the machine.
    // None quits before all have taken their last reading (see `measure`).
    const measured = await Promise.allSettled(
      rows.map((row) => measure(row.kind, row.args, row.program)),
    );
    await Promise.all(
      measured.map((outcome) => (outcome.status === 'fulfilled' ? outcome.value.stop() : null)),
    );
    const failed = measured.find((outcome) => outcome.status === 'rejected');
    if (failed) throw failed.reason;
    rows.forEach((row, index) => row.results.push(measured[index].value.result));
  }

  console.log(
    `Idle CPU (share of one core) over ${seconds} s from ${windowStarts.map((at) => at / 1000).join(' s and from ')} s after the first frame, and memory (PSS) after it, all processes` +
      `${gpuPresent() ? '' : ', software rendering'}${rounds > 1 ? `, ${rounds} rounds, median [range]` : ''}; load average ${loadavg()[0].toFixed(1)}`,
  );
  console.log('  beside each share: its ratio to the minimal program of the same round');
  const [baseline] = rows;
  const percents = (row, index) => row.results.map((result) => result.windows[index].percent);
  const pssOf = (row) => row.results.map((result) => result.pss);
  /** Each round's share of `row` over the minimal program's in the same round. */
  const ratios = (row, index) =>
    percents(row, index).map(
      (percent, round) => percent / Math.max(percents(baseline, index)[round], 0.001),
    );
  const cpuCell = (row, index) => {
    const ratio = row === baseline ? '' : ` ${spread(ratios(row, index), 2)}×`;
    return `${spread(percents(row, index), 3)} %${ratio}`;
  };
  const memoryCell = (row) => {
    const ratio =
      row === baseline ? '' : ` (${(median(pssOf(row)) / median(pssOf(baseline))).toFixed(2)}×)`;
    return `${spread(pssOf(row), 0)} MB${ratio}`;
  };
  const perProcess = (row) =>
    ['ui', 'web', 'network']
      .map((kind) => {
        const pss = median(row.results.map((result) => result.memory[kind]?.pss ?? 0));
        const own = median(row.results.map((result) => result.memory[kind]?.anon ?? 0));
        return `${kind} ${pss.toFixed(0)} (own ${own.toFixed(0)})`;
      })
      .join(', ');
  const cpuWidth = rounds > 1 ? 44 : 22;
  console.log(
    `  ${''.padEnd(36)} ${windowStarts.map((at) => `from ${at / 1000} s`.padEnd(cpuWidth)).join(' ')} memory`,
  );
  for (const row of rows)
    console.log(
      `  ${row.name.padEnd(36)} ${windowStarts.map((_, index) => cpuCell(row, index).padEnd(cpuWidth)).join(' ')} ${memoryCell(row).padEnd(rounds > 1 ? 26 : 16)} ${perProcess(row)}`,
    );
  console.log(`  CPU ms by process over the window from ${windowStarts[0] / 1000} s (median):`);
  for (const row of rows)
    console.log(
      `    ${row.name.padEnd(34)} ` +
        ['ui', 'web', 'network', 'other']
          .map(
            (kind) =>
              `${kind} ${median(row.results.map((result) => result.windows[0].used[kind])).toFixed(1)}`,
          )
          .join(', '),
    );
  if (showTimeline) {
    console.log(
      `  CPU ms in each second after the first frame (median), seconds with at least ${timelineFloorMs} ms:`,
    );
    for (const row of rows) {
      const perSecond = row.results[0].timeline.map((_, second) =>
        median(row.results.map((result) => result.timeline[second])),
      );
      const busy = perSecond
        .map((ms, second) => [second, ms])
        .filter(([, ms]) => ms >= timelineFloorMs)
        .map(([second, ms]) => `${second}–${second + 1} s ${ms.toFixed(1)}`);
      console.log(`    ${row.name.padEnd(34)} ${busy.join(', ')}`);
    }
  }
  const document = rows[2];
  const memoryRatio = median(pssOf(document)) / median(pssOf(baseline));
  const cpuAim = (row) => {
    const ratio = median(ratios(row, 0));
    return `${row.name} ${ratio.toFixed(2)}× (${ratio <= 1.5 ? 'met' : 'not met'})`;
  };
  console.log(
    `  aims: CPU ≤ 1.5× the minimal program from ${windowStarts[0] / 1000} s: ${cpuAim(rows[1])}, ${cpuAim(document)}; ` +
      `memory ≤ 1.5×: with the document ${memoryRatio.toFixed(2)}× (${memoryRatio <= 1.5 ? 'met' : 'not met'})`,
  );
} finally {
  rmSync(folder, { recursive: true, force: true });
  stopDisplay();
}
