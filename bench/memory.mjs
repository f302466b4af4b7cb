// Memory benchmark: the PSS of the program's processes (UI, web, network)
// on the welcome page and with documents of 10 KB, 1 MB and 5 MB open,
// beside the minimal WebKitGTK program, each started afresh and measured
// once it has been idle for a while; the whole round is repeated and each
// figure printed as its median with the range over the rounds. The anonymous
// part ("own") is what the program itself holds; the rest is shared
// libraries and fonts, whose share moves with whatever else runs on the
// machine, so the total is the noisier figure. The page's script heap is
// the size the script engine logged after its last collection in the
// page's process (JSC_logGC). Starts its own Xvfb when no display is set.
//
//   node bench/memory.mjs [rounds] [settle-seconds]
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { gpuPresent, withDisplay } from './display.mjs';
import { launchProgram, loadGenerator } from './launch.mjs';
import { memoryByKind } from './processes.mjs';

const rounds = Number(process.argv[2] ?? 3);
// Past WebKit's first memory check in the web process (30 s after it
// starts), where it gives back its cheap caches and free pages; the UI
// process's allocator gives back what the open freed about ten seconds after.
const settleMs = Number(process.argv[3] ?? 35) * 1000;
const kinds = ['ui', 'web', 'network'];

const { env, stop: stopDisplay } = withDisplay();

/**
 * The script heap in MB after the last collection of the largest heap in
 * `log` (the page's; workers have their own, smaller ones); 0 without one.
 */
function scriptHeapMegabytes(log) {
  const lastByHeap = new Map();
  for (const [, heap, kilobytes] of log.matchAll(/\[GC<(0x[0-9a-f]+)>: .*=> (\d+)kb, p=/g))
    lastByHeap.set(heap, Number(kilobytes) / 1024);
  return Math.max(0, ...lastByHeap.values());
}

/** Memory by process kind and the script heap of `kind` started with `args`, after `settleMs` of idling. */
async function measure(kind, args = []) {
  const running = await launchProgram(kind, {
    args,
    env: { ...env, JSC_logGC: '1' },
    keepErrors: true,
  });
  try {
    await new Promise((resolve) => setTimeout(resolve, settleMs));
    const memory = memoryByKind(running.child.pid);
    memory.scriptHeap = scriptHeapMegabytes(running.errors());
    return memory;
  } finally {
    await running.stop();
  }
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
/** "median (min–max)" of `values`, with `digits` decimals. */
const spread = (values, digits = 0) =>
  `${median(values).toFixed(digits)} (${Math.min(...values).toFixed(digits)}–${Math.max(...values).toFixed(digits)})`;
const total = (memory, field) => kinds.reduce((sum, kind) => sum + (memory[kind]?.[field] ?? 0), 0);

const folder = mkdtempSync(join(tmpdir(), 'vorlane-bench-memory-'));
try {
  const { generateMarkdown } = await loadGenerator();
  const states = [{ name: 'minimal WebKitGTK program', program: 'minimal', args: [] }];
  states.push({ name: 'welcome page', program: 'vorlane', args: [] });
  for (const [name, size] of [
    ['10 KB document', 10 * 1024],
    ['1 MB document', 1024 * 1024],
    ['5 MB document', 5 * 1024 * 1024],
  ]) {
    const file = join(folder, `${size}.md`);
    writeFileSync(file, generateMarkdown(size));
    states.push({ name, program: 'vorlane', args: [file] });
  }
  const results = states.map(() => []);
  for (let round = 0; round < rounds; round += 1)
    for (const [index, state] of states.entries())
      results[index].push(await measure(state.program, state.args));

  console.log(
    `Memory (PSS, MB) after ${settleMs / 1000} s idle, median (min–max) of ${rounds} rounds${gpuPresent() ? '' : ', software rendering'}; load average ${loadavg()[0].toFixed(1)}`,
  );
  console.log(
    `  ${''.padEnd(26)} ${'all'.padEnd(14)} ${'× minimal'.padEnd(18)} ${'own (anon)'.padEnd(14)} ` +
      kinds.map((kind) => `${kind} (own)`.padEnd(14)).join(' ') +
      ' script heap',
  );
  const baseline = results[0];
  for (const [index, state] of states.entries()) {
    const runs = results[index];
    const ratios = runs.map(
      (memory, round) => total(memory, 'pss') / total(baseline[round], 'pss'),
    );
    const perKind = kinds.map((kind) => {
      const pss = runs.map((memory) => memory[kind]?.pss ?? 0);
      const anon = runs.map((memory) => memory[kind]?.anon ?? 0);
      return `${median(pss).toFixed(0)} (${median(anon).toFixed(0)})`.padEnd(14);
    });
    console.log(
      `  ${state.name.padEnd(26)} ${spread(runs.map((memory) => total(memory, 'pss'))).padEnd(14)} ` +
        `${spread(ratios, 2).padEnd(18)} ${spread(runs.map((memory) => total(memory, 'anon'))).padEnd(14)} ` +
        perKind.join(' ') +
        ` ${spread(
          runs.map((memory) => memory.scriptHeap),
          1,
        )}`,
    );
  }
  const oneMegabyte = results[states.findIndex((state) => state.name === '1 MB document')];
  const ratioOf = (field) =>
    median(
      oneMegabyte.map((memory, round) => total(memory, field) / total(baseline[round], field)),
    );
  console.log(
    `  aim: the 1 MB document ≤ 1.5× the minimal program: all ${ratioOf('pss').toFixed(2)}×, own ${ratioOf('anon').toFixed(2)}×`,
  );
} finally {
  rmSync(folder, { recursive: true, force: true });
  stopDisplay();
}
