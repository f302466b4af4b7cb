// Memory benchmark: the PSS of the program's processes (UI, web, network)
// on the welcome page and with documents of 10 KB, 1 MB and 5 MB open (and
// a 1 MB one of text only, without code blocks or formulas, which never
// loads KaTeX or the highlighter),
// beside the minimal WebKitGTK program, each measured once it has been idle
// for a while; the whole round is repeated and each figure printed as its
// median with the range over the rounds.
//
// PSS divides each shared page (libraries, fonts) among all the processes
// on the machine that map it, so a program's total moves with whatever else
// runs: with other WebKit programs coming and going, the same build read
// 1.49× and 2.21× the minimal program, each measured apart from its
// baseline. So each state runs at the same time as a minimal program of its
// own and both are read at the same moment: they see the same machine, and
// the ratio is taken pair by pair. Both then also take a share of each
// other's common library pages (about 1 MB each, counted from the page
// tables), so the ratio reads a little higher than two programs alone on an
// idle machine; on this shared machine it still reads higher than it would
// on a quiet desktop, where fewer processes split the libraries.
//
// "own" is the anonymous part, what the program itself holds whatever else
// runs; "pages once" is the memory its processes map with each page counted
// once (read from the page tables where the system shows them, as root):
// what it would take if nothing else used its libraries. Both are steady
// from run to run; compare builds by them. The script heap is the size the
// script engine logged after its last collection in the page's process
// (JSC_logGC). bench/idle_cpu.mjs prints one reading of the same PSS pair.
//
// With --compare PATH each state is measured for that other build of the
// program too (its own minimal program beside it), in the same rounds, so a
// change can be read as before and after from one run. Starts its own Xvfb
// when no display is set.
//
//   dbus-run-session -- node bench/memory.mjs [rounds] [settle-seconds] [--compare PATH]
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { gpuPresent, withDisplay } from './display.mjs';
import { besideMinimal, loadGenerator, vorlaneProgram } from './launch.mjs';
import { memoryByKind, pagesHeldMegabytes, scriptHeapMegabytes } from './processes.mjs';

const compareAt = process.argv.indexOf('--compare');
const comparedProgram = compareAt > 0 ? resolve(process.argv[compareAt + 1]) : undefined;
const positional = process.argv
  .slice(2)
  .filter((_, index) => compareAt < 0 || (index !== compareAt - 2 && index !== compareAt - 1));
const rounds = Number(positional[0] ?? 3);
// Past WebKit's first memory check in the web process (30 s after it
// starts), where it gives back its cheap caches and free pages; the UI
// process's allocator gives back what the open freed about ten seconds after.
const settleMs = Number(positional[1] ?? 35) * 1000;
const kinds = ['ui', 'web', 'network'];

const { env, stop: stopDisplay } = withDisplay();

/**
 * The program `program` started with `args` and a minimal program beside
 * it, both idle for `settleMs`, then read at the same moment: { program,
 * minimal }, each memory by process kind and its script heap.
 */
async function measurePair(program, args) {
  return besideMinimal({ env, program, args, settleMs }, (pair) => {
    // The memory of both first, at the same moment; the slower page count after.
    const runs = [pair.program, pair.minimal];
    const [measured, minimal] = runs.map((run) => ({
      ...memoryByKind(run.child.pid),
      scriptHeap: scriptHeapMegabytes(run.errors()),
    }));
    measured.held = pagesHeldMegabytes(pair.program.child.pid);
    minimal.held = pagesHeldMegabytes(pair.minimal.child.pid);
    return { program: measured, minimal };
  });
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
  const { generateMarkdown, generatePlainMarkdown } = await loadGenerator();
  const builds = [{ label: '', program: vorlaneProgram }];
  if (comparedProgram) builds.push({ label: ' (compared)', program: comparedProgram });
  const documents = [{ name: 'welcome page', args: [] }];
  for (const [name, size, generate] of [
    ['10 KB document', 10 * 1024, generateMarkdown],
    ['1 MB document', 1024 * 1024, generateMarkdown],
    ['1 MB text only', 1024 * 1024, generatePlainMarkdown],
    ['5 MB document', 5 * 1024 * 1024, generateMarkdown],
  ]) {
    const file = join(folder, `${documents.length}-${size}.md`);
    writeFileSync(file, generate(size));
    documents.push({ name, args: [file] });
  }
  const states = documents.flatMap((document) =>
    builds.map((build) => ({
      ...build,
      name: `${document.name}${build.label}`,
      args: document.args,
    })),
  );
  const pairs = states.map(() => []);
  for (let round = 0; round < rounds; round += 1)
    for (const [index, state] of states.entries())
      pairs[index].push(await measurePair(state.program, state.args));

  console.log(
    `Memory (MB) after ${settleMs / 1000} s idle, each state beside a minimal WebKitGTK program run at the same time, median (min–max) of ${rounds} rounds${gpuPresent() ? '' : ', software rendering'}; load average ${loadavg()[0].toFixed(1)}`,
  );
  if (comparedProgram) console.log(`  compared build: ${comparedProgram}`);
  // The three totals: PSS, its anonymous part, each page once.
  const figures = [
    ['all (PSS)', (memory) => total(memory, 'pss')],
    ['own (anon)', (memory) => total(memory, 'anon')],
    ['pages once', (memory) => memory.held],
  ].filter(([, of]) => pairs.flat().every((pair) => of(pair.program) && of(pair.minimal)));
  console.log(
    `  ${''.padEnd(30)} ` +
      figures.map(([name]) => `${name}, × minimal`.padEnd(32)).join(' ') +
      kinds.map((kind) => `${kind} (own)`.padEnd(10)).join(' ') +
      ' script heap',
  );
  const row = (name, runs, baselines) => {
    const columns = figures.map(([, of]) => {
      const values = runs.map(of);
      const ratios = runs.map((memory, round) => of(memory) / of(baselines[round]));
      return `${spread(values)} ${spread(ratios, 2)}`.padEnd(32);
    });
    const perKind = kinds.map((kind) => {
      const pss = runs.map((memory) => memory[kind]?.pss ?? 0);
      const anon = runs.map((memory) => memory[kind]?.anon ?? 0);
      return `${median(pss).toFixed(0)} (${median(anon).toFixed(0)})`.padEnd(10);
    });
    console.log(
      `  ${name.padEnd(30)} ${columns.join(' ')}${perKind.join(' ')} ${spread(
        runs.map((memory) => memory.scriptHeap),
        1,
      )}`,
    );
  };
  const minimalRuns = pairs.flat().map((pair) => pair.minimal);
  row('minimal WebKitGTK program', minimalRuns, minimalRuns);
  for (const [index, state] of states.entries())
    row(
      state.name,
      pairs[index].map((pair) => pair.program),
      pairs[index].map((pair) => pair.minimal),
    );
  for (const build of builds) {
    const oneMegabyte =
      pairs[states.findIndex((state) => state.name === `1 MB document${build.label}`)];
    const ratioOf = (field) =>
      median(
        oneMegabyte.map(({ program, minimal }) => total(program, field) / total(minimal, field)),
      );
    const pages = oneMegabyte.every(({ program, minimal }) => program.held && minimal.held)
      ? `, pages once ${median(oneMegabyte.map(({ program, minimal }) => program.held / minimal.held)).toFixed(2)}×`
      : '';
    console.log(
      `  aim: the 1 MB document${build.label} ≤ 1.5× the minimal program: all (PSS) ${ratioOf('pss').toFixed(2)}× (${ratioOf('pss') <= 1.5 ? 'met' : 'not met'}), own ${ratioOf('anon').toFixed(2)}×${pages}`,
    );
  }
} finally {
  rmSync(folder, { recursive: true, force: true });
  stopDisplay();
}
