// Idle CPU and memory benchmark: the share of one core the program (with
// its web processes) uses while nothing happens, on the welcome page and
// with a document open, and the memory (PSS) of all its processes at the
// end, each beside a minimal WebKitGTK program started and measured at the
// same time, with each process's share (UI, web, network; "own" is the
// anonymous part). Each waits a few seconds after its first frame, then is
// measured over the given time. Starts its own Xvfb when no display is set.
//
// The memory is read as bench/memory.mjs reads it, 35 s after the App's
// first frame by default (past WebKit's first memory check in the web process),
// and for the same reason beside a minimal program of its own: PSS divides
// shared pages (libraries, fonts) among every process on the machine that
// maps them, so a total read a minute apart from its baseline moved by
// 30–60 MB with the other WebKit programs running meanwhile. Here it is one
// reading; bench/memory.mjs takes the median of several rounds and more
// document sizes, and is the figure to quote.
//
//   dbus-run-session -- node bench/idle_cpu.mjs [seconds] [document-size-in-bytes]
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { gpuPresent, withDisplay } from './display.mjs';
import { launchProgram, loadGenerator } from './launch.mjs';
import { idleCpuPercent, memoryByKind } from './processes.mjs';

const seconds = Number(process.argv[2] ?? 30);
const documentSize = Number(process.argv[3] ?? 1024 * 1024);
const settleMs = 5000;

const { env, stop: stopDisplay } = withDisplay();

/** CPU share over the idle time and memory by process kind after it, of one started program. */
async function idleFigures(running) {
  const cpu = await idleCpuPercent(running.child.pid, seconds);
  const memory = memoryByKind(running.child.pid);
  const pss = Object.values(memory).reduce((sum, kind) => sum + kind.pss, 0);
  return { cpu, pss, memory };
}

/**
 * The program started with `args` and a minimal program beside it, both
 * measured over the same idle time: { program, minimal }.
 */
async function measurePair(args) {
  const started = await Promise.allSettled([
    launchProgram('vorlane', { args, env }),
    launchProgram('minimal', { env }),
  ]);
  const running = started.filter((result) => result.status === 'fulfilled').map((r) => r.value);
  try {
    const failed = started.find((result) => result.status === 'rejected');
    if (failed) throw failed.reason;
    await new Promise((resolve) => setTimeout(resolve, settleMs));
    const [program, minimal] = await Promise.all(running.map(idleFigures));
    return { program, minimal };
  } finally {
    await Promise.all(running.map((run) => run.stop()));
  }
}

const folder = mkdtempSync(join(tmpdir(), 'vorlane-bench-doc-'));
try {
  const { generateMarkdown } = await loadGenerator();
  const file = join(folder, 'document.md');
  writeFileSync(file, generateMarkdown(documentSize));
  const welcome = await measurePair([]);
  const document = await measurePair([file]);
  console.log(
    `Idle CPU (share of one core) over ${seconds} s and memory (PSS) after it, all processes, each beside a minimal WebKitGTK program run at the same time${gpuPresent() ? '' : ', software rendering'}; load average ${loadavg()[0].toFixed(1)}`,
  );
  const perProcess = ({ memory }) =>
    ['ui', 'web', 'network']
      .map(
        (kind) =>
          `${kind} ${(memory[kind]?.pss ?? 0).toFixed(0)} (own ${(memory[kind]?.anon ?? 0).toFixed(0)})`,
      )
      .join(', ');
  const own = ({ memory }) => Object.values(memory).reduce((sum, kind) => sum + kind.anon, 0);
  const line = (name, result, baseline) =>
    console.log(
      `  ${name.padEnd(36)} ${result.cpu.toFixed(2).padStart(6)} %` +
        (baseline
          ? ` (${(result.cpu / Math.max(baseline.cpu, 0.01)).toFixed(2)}×)` +
            `  ${result.pss.toFixed(0).padStart(5)} MB (${(result.pss / baseline.pss).toFixed(2)}×, own ${(own(result) / own(baseline)).toFixed(2)}×)  `
          : `${''.padEnd(10)}${result.pss.toFixed(0).padStart(5)} MB${''.padEnd(21)}`) +
        perProcess(result),
    );
  line('minimal WebKitGTK program', welcome.minimal);
  line('welcome page', welcome.program, welcome.minimal);
  line('minimal WebKitGTK program', document.minimal);
  line(
    `${(documentSize / 1048576).toFixed(1)} MB document open`,
    document.program,
    document.minimal,
  );
  const ratio = document.program.pss / document.minimal.pss;
  console.log(
    `  aims: CPU ≤ 1.5× and memory ≤ 1.5× the minimal program; memory with the document ${ratio.toFixed(2)}× in this one reading (${ratio <= 1.5 ? 'met' : 'not met'}; bench/memory.mjs gives the median of several)`,
  );
} finally {
  rmSync(folder, { recursive: true, force: true });
  stopDisplay();
}
