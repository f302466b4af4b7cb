// What the benchmarks read of a running program from /proc: the process
// and everything it started (the web processes), their CPU time and their
// proportional memory (PSS).
import { closeSync, openSync, readdirSync, readFileSync, readSync } from 'node:fs';

/** The clock ticks per second of /proc's CPU times (USER_HZ, 100 on Linux). */
const ticksPerSecond = 100;

function parentsByPid() {
  const parents = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      // The command name may hold spaces and parentheses: read after the last ")".
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parents.set(Number(name), Number(fields[1]));
    } catch {
      // ended while listing
    }
  }
  return parents;
}

/** `pid` and all its descendants that are alive now. */
export function processTree(pid) {
  const parents = parentsByPid();
  const tree = new Set([pid]);
  for (let grew = true; grew;) {
    grew = false;
    for (const [child, parent] of parents)
      if (tree.has(parent) && !tree.has(child)) {
        tree.add(child);
        grew = true;
      }
  }
  return [...tree];
}

/** CPU seconds (user + system) used so far by each process of the tree, by pid. */
export function cpuSeconds(pid) {
  const times = new Map();
  for (const member of processTree(pid)) {
    try {
      const stat = readFileSync(`/proc/${member}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      // utime and stime are fields 14 and 15 of the line, 12 and 13 after the name.
      times.set(member, (Number(fields[11]) + Number(fields[12])) / ticksPerSecond);
    } catch {
      // ended meanwhile
    }
  }
  return times;
}

/**
 * The share of one CPU core the tree of `pid` used over `seconds`, in
 * percent; processes started meanwhile count from zero.
 */
export async function idleCpuPercent(pid, seconds) {
  const before = cpuSeconds(pid);
  const started = process.hrtime.bigint();
  await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
  const after = cpuSeconds(pid);
  const wall = Number(process.hrtime.bigint() - started) / 1e9;
  let used = 0;
  for (const [member, total] of after) used += total - (before.get(member) ?? 0);
  return (100 * used) / wall;
}

/**
 * What each kind of process in the tree of `pid` costs: PSS and its
 * anonymous part (the program's own memory: heaps, JIT code, buffers; the
 * rest is shared libraries and fonts, whose share depends on what else runs
 * on the machine), in MB, summed by kind: "ui" (`pid` itself), "web",
 * "network" and "other" (helpers, e.g. a sandbox). Unreadable processes
 * count as 0.
 */
export function memoryByKind(pid) {
  const kinds = {};
  for (const member of processTree(pid)) {
    let rollup;
    let name;
    try {
      rollup = readFileSync(`/proc/${member}/smaps_rollup`, 'utf8');
      name = readFileSync(`/proc/${member}/comm`, 'utf8').trim();
    } catch {
      continue; // ended meanwhile, or not ours to read
    }
    const kilobytes = (field) =>
      Number(new RegExp(`^${field}:\\s+(\\d+) kB`, 'm').exec(rollup)?.[1] ?? 0);
    const kind =
      member === pid
        ? 'ui'
        : name.startsWith('WebKitWebProc')
          ? 'web'
          : name.startsWith('WebKitNetwork')
            ? 'network'
            : 'other';
    kinds[kind] ??= { pss: 0, anon: 0 };
    kinds[kind].pss += kilobytes('Pss') / 1024;
    kinds[kind].anon += kilobytes('Pss_Anon') / 1024;
  }
  return kinds;
}

/** The summed PSS of the tree of `pid`, in MB (0 for unreadable processes). */
export function pssMegabytes(pid) {
  return Object.values(memoryByKind(pid)).reduce((sum, kind) => sum + kind.pss, 0);
}

/**
 * The memory the tree of `pid` holds with each physical page counted once,
 * however many of its processes map it and whatever else on the machine
 * maps it too, in MB: what the program would take if nothing else shared
 * its libraries. Unlike PSS it does not move with the other programs
 * running. Reads the page frames of every mapping that has resident pages
 * (/proc/PID/pagemap); null where the system hides them (page frames read
 * as 0 without the right to see them).
 */
export function pagesHeldMegabytes(pid) {
  const frames = new Set();
  const entries = Buffer.alloc(8 * 65536);
  const pageSize = 4096;
  for (const member of processTree(pid)) {
    let smaps;
    let fd;
    try {
      smaps = readFileSync(`/proc/${member}/smaps`, 'utf8');
      fd = openSync(`/proc/${member}/pagemap`, 'r');
    } catch {
      continue; // ended meanwhile, or not ours to read
    }
    try {
      let range = null;
      for (const line of smaps.split('\n')) {
        const mapping = /^([0-9a-f]+)-([0-9a-f]+) /.exec(line);
        if (mapping) {
          range = [parseInt(mapping[1], 16) / pageSize, parseInt(mapping[2], 16) / pageSize];
          continue;
        }
        const resident = /^Rss:\s+(\d+) kB/.exec(line);
        if (!resident || Number(resident[1]) === 0 || !range) continue;
        const [first, end] = range;
        for (let page = first; page < end; page += 65536) {
          const count = Math.min(65536, end - page);
          const read = readSync(fd, entries, 0, count * 8, page * 8);
          for (let offset = 0; offset + 8 <= read; offset += 8) {
            const entry = entries.readBigUInt64LE(offset);
            // Bit 63: present in memory; bits 0–54: the page frame.
            if (entry >> 63n) frames.add(Number(entry & 0x7fffffffffffffn));
          }
        }
      }
    } catch {
      // ended while reading: what was read so far counts
    } finally {
      closeSync(fd);
    }
  }
  if (frames.size > 0 && frames.has(0) && frames.size === 1) return null;
  return (frames.size * pageSize) / 1048576;
}
