// Where the memory of the program's processes goes, mapping by mapping:
// each process's /proc/PID/smaps sorted into what holds it (the allocator's
// pages, which hold the script heap and WebKit's own objects; compiled
// script code; glibc's heap; thread stacks; memory shared with another
// process; each font file; ICU's data; each large library; the rest),
// printed beside the minimal WebKitGTK program run and read at the same
// moment, so the difference row by row says where the program's extra
// memory is. bench/memory.mjs gives the totals over several states and
// rounds; this is the one to read when looking for what to cut.
//
// The allocator (libpas, behind WebKit's fastMalloc and the script heap's
// blocks) leaves its decommitted pages marked so they stay out of core
// dumps, which splits its regions into many small mappings: their count is
// printed too, since WebKit's 30 s memory check reads the whole smaps file.
// The script heap after its last collection is JSC_logGC's figure (a part
// of the allocator's pages, not added again).
//
// With --compare PATH the other build is read the same way in the same run
// (one program at a time: a second instance would hand its file to the
// first over the session bus). --process ui|web|network picks the process
// (web by default); --top N lists the N largest other files and libraries.
//
//   dbus-run-session -- node bench/memory_map.mjs [welcome|10k|1m|5m] [settle-seconds]
//       [--compare PATH] [--process web] [--top 12]
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { basename, join, resolve } from 'node:path';
import { documentState, option, positionalArguments } from './arguments.mjs';
import { gpuPresent, withDisplay } from './display.mjs';
import { besideMinimal, loadGenerator, vorlaneProgram } from './launch.mjs';
import { processTree, scriptHeapMegabytes } from './processes.mjs';

const positional = positionalArguments();
const { state, size: documentSize } = documentState(positional[0]);
// Past WebKit's first memory check in the web process (30 s after start).
const settleMs = Number(positional[1] ?? 35) * 1000;
const comparedProgram = option('compare') && resolve(option('compare'));
const processKind = option('process', 'web');
const top = Number(option('top', 12));

const megabytes = 1024 * 1024;
const glibcArenaSize = 64 * megabytes;

/**
 * Reads /proc/`pid`/smaps into mappings: { start, size (bytes), perms,
 * path ('' for anonymous ones), pss, anon, rss (kB) }. Empty when the
 * process has ended or is not ours to read.
 */
export function readMappings(pid) {
  let text;
  try {
    text = readFileSync(`/proc/${pid}/smaps`, 'utf8');
  } catch {
    return [];
  }
  const mappings = [];
  let current = null;
  for (const line of text.split('\n')) {
    const header = /^([0-9a-f]+)-([0-9a-f]+) (\S+) \S+ \S+ \S+\s*(.*)$/.exec(line);
    if (header) {
      const start = BigInt(`0x${header[1]}`);
      current = {
        start,
        size: Number(BigInt(`0x${header[2]}`) - start),
        perms: header[3],
        path: header[4].trim(),
        pss: 0,
        anon: 0,
        rss: 0,
      };
      mappings.push(current);
      continue;
    }
    const field = /^(Pss|Anonymous|Rss):\s+(\d+) kB/.exec(line);
    if (field && current)
      current[{ Pss: 'pss', Anonymous: 'anon', Rss: 'rss' }[field[1]]] = Number(field[2]);
  }
  return mappings;
}

/**
 * What holds `mapping`: a category name, with the file's name for fonts and
 * large libraries. `previous` is the mapping just below it (a thread's stack
 * sits right above its guard page).
 */
export function classifyMapping(mapping, previous) {
  const { path, perms, size, start } = mapping;
  if (path === '[heap]') return 'glibc heap';
  if (path === '[stack]') return 'thread stacks';
  if (path.startsWith('[')) return 'kernel ([vdso], [vvar], …)';
  if (
    path.startsWith('/memfd:') ||
    path.startsWith('/dev/shm') ||
    path.startsWith('/SYSV') ||
    perms[3] === 's'
  )
    return `shared memory${path ? ` ${basename(path).replace(/ \(deleted\)$/, '')}` : ''}`;
  if (!path) {
    if (perms.includes('x')) return 'compiled script code (JIT)';
    // glibc's thread arenas are 64 MB reservations aligned to their size.
    if (start % BigInt(glibcArenaSize) === 0n && size <= glibcArenaSize) return 'glibc heap';
    // A thread's stack (8 MB by default) sits right above its guard page.
    if (
      previous &&
      !previous.path &&
      previous.perms.startsWith('---') &&
      previous.start + BigInt(previous.size) === start &&
      size >= 128 * 1024 &&
      size <= 8 * megabytes
    )
      return 'thread stacks';
    return 'allocator pages (script heap, DOM, style, text)';
  }
  if (/\/fonts\/|\.(ttf|otf|ttc|pcf)(\.gz)?$/.test(path)) return `font ${basename(path)}`;
  if (/libicudata/.test(path)) return 'ICU data';
  if (/\.so(\.|$)/.test(path)) return `library ${basename(path).replace(/\.so.*/, '')}`;
  if (/\/fontconfig\//.test(path) || /\.cache-\d+$/.test(path)) return 'fontconfig cache';
  return `file ${basename(path)}`;
}

/** `pid`'s process of kind `kind` ("ui": itself, "web", "network"), or undefined. */
function processOfKind(pid, kind) {
  if (kind === 'ui') return pid;
  const prefix = kind === 'web' ? 'WebKitWebProc' : 'WebKitNetwork';
  return processTree(pid).find((member) => {
    try {
      return readFileSync(`/proc/${member}/comm`, 'utf8').startsWith(prefix);
    } catch {
      return false;
    }
  });
}

/**
 * The mappings of `pid` summed by category: Map name → { pss, anon,
 * count } in kB, plus the number of mappings in all.
 */
function breakdown(pid) {
  const mappings = readMappings(pid);
  const categories = new Map();
  mappings.forEach((mapping, index) => {
    const name = classifyMapping(mapping, mappings[index - 1]);
    const sum = categories.get(name) ?? { pss: 0, anon: 0, count: 0 };
    sum.pss += mapping.pss;
    sum.anon += mapping.anon;
    sum.count += 1;
    categories.set(name, sum);
  });
  return { categories, count: mappings.length };
}

/** Runs `program` with `args` beside the minimal program; both broken down once settled. */
async function measurePair(env, program, args) {
  return besideMinimal({ env, program, args, settleMs }, (pair) =>
    [pair.program, pair.minimal].map((run) => {
      const pid = processOfKind(run.child.pid, processKind);
      if (!pid) throw new Error(`no ${processKind} process`);
      return { ...breakdown(pid), scriptHeap: scriptHeapMegabytes(run.errors()) };
    }),
  );
}

const { env, stop: stopDisplay } = withDisplay();
const folder = mkdtempSync(join(tmpdir(), 'vorlane-bench-memory-map-'));
try {
  const args = [];
  if (documentSize) {
    const { generateMarkdown } = await loadGenerator();
    const file = join(folder, `${state}.md`);
    writeFileSync(file, generateMarkdown(documentSize));
    args.push(file);
  }
  const builds = [{ name: 'program', program: vorlaneProgram }];
  if (comparedProgram) builds.push({ name: 'compared', program: comparedProgram });
  const columns = [];
  for (const build of builds) {
    const [measured, minimal] = await measurePair(env, build.program, args);
    if (columns.length === 0) columns.push({ name: 'minimal', ...minimal });
    columns.push({ name: build.name, ...measured, minimalOfRun: minimal });
  }

  console.log(
    `${processKind} process memory by mapping, ${state === 'welcome' ? 'welcome page' : `${state} document`}, after ${settleMs / 1000} s idle, MB of PSS (anonymous part)${gpuPresent() ? '' : ', software rendering'}; load average ${loadavg()[0].toFixed(1)}`,
  );
  for (const build of builds.slice(1)) console.log(`  compared: ${build.program}`);
  const kb = (value) => (value / 1024).toFixed(1);
  // Fonts and libraries are listed one by one where they are large; the
  // others are summed into one row.
  const names = new Set(columns.flatMap((column) => [...column.categories.keys()]));
  const largest = (name) =>
    Math.max(...columns.map((column) => column.categories.get(name)?.pss ?? 0));
  const fileRows = [...names]
    .filter((name) => /^(library|file) /.test(name))
    .sort((a, b) => largest(b) - largest(a));
  const shown = new Set(fileRows.slice(0, top));
  const rowOf = (name) =>
    /^(library|file) /.test(name) && !shown.has(name)
      ? 'other files and libraries'
      : /^shared memory/.test(name)
        ? 'shared memory'
        : name;
  const rows = new Map();
  for (const column of columns) {
    column.rows = new Map();
    for (const [name, sum] of column.categories) {
      const row = rowOf(name);
      const into = column.rows.get(row) ?? { pss: 0, anon: 0, count: 0 };
      into.pss += sum.pss;
      into.anon += sum.anon;
      into.count += sum.count;
      column.rows.set(row, into);
      rows.set(row, Math.max(rows.get(row) ?? 0, into.pss));
    }
  }
  const cell = (sum) => (sum ? `${kb(sum.pss)} (${kb(sum.anon)})` : '-').padStart(14);
  const header = columns.map((column) => column.name.padStart(14)).join('');
  const differences = columns
    .slice(1)
    .map((column) => `${column.name} − minimal`.padStart(20))
    .join('');
  console.log(`  ${''.padEnd(48)}${header}${differences}`);
  const total = (column) =>
    [...column.rows.values()].reduce(
      (sum, row) => ({ pss: sum.pss + row.pss, anon: sum.anon + row.anon }),
      { pss: 0, anon: 0 },
    );
  const line = (name, sums) => {
    const base = sums[0]?.pss ?? 0;
    const deltas = sums
      .slice(1)
      .map((sum) =>
        `${((sum?.pss ?? 0) - base) / 1024 >= 0 ? '+' : ''}${(((sum?.pss ?? 0) - base) / 1024).toFixed(1)}`.padStart(
          20,
        ),
      );
    console.log(`  ${name.padEnd(48)}${sums.map(cell).join('')}${deltas.join('')}`);
  };
  for (const [name] of [...rows].sort((a, b) => b[1] - a[1]))
    line(
      name,
      columns.map((column) => column.rows.get(name)),
    );
  line('all', columns.map(total));
  console.log(
    `  ${'mappings (WebKit reads them all every 30 s)'.padEnd(48)}${columns.map((column) => String(column.count).padStart(14)).join('')}`,
  );
  console.log(
    `  ${'script heap after its last collection'.padEnd(48)}${columns.map((column) => column.scriptHeap.toFixed(1).padStart(14)).join('')}`,
  );
  if (columns.length > 2) {
    const pssOf = (categories) => [...categories.values()].reduce((sum, row) => sum + row.pss, 0);
    console.log(
      `  (each build ran beside a minimal program of its own; those read ${columns
        .slice(1)
        .map((column) => `${kb(pssOf(column.minimalOfRun.categories))} MB`)
        .join(', ')} in all; the minimal column is the first)`,
    );
  }
} finally {
  rmSync(folder, { recursive: true, force: true });
  stopDisplay();
}
