// What the benchmarks read of a running program from /proc: the process
// and everything it started (the web processes), their CPU time and their
// proportional memory (PSS).
import { closeSync, openSync, readdirSync, readFileSync, readSync } from 'node:fs';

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

/**
 * CPU nanoseconds each live thread of the tree of `pid` has run so far
 * (the scheduler's own count, /proc/.../task/.../schedstat: exact, where
 * /proc's utime and stime come in 10 ms ticks, too coarse for an idle
 * window), keyed by thread id, with the kind of its process ("ui" for
 * `pid`, "web", "network", "other").
 */
function threadRunTimes(pid) {
  const times = new Map();
  for (const member of processTree(pid)) {
    let tasks;
    let kind = 'ui';
    try {
      tasks = readdirSync(`/proc/${member}/task`);
      if (member !== pid) {
        const name = readFileSync(`/proc/${member}/comm`, 'utf8').trim();
        kind = name.startsWith('WebKitWebProc')
          ? 'web'
          : name.startsWith('WebKitNetwork')
            ? 'network'
            : 'other';
      }
    } catch {
      continue; // ended while listing
    }
    for (const task of tasks) {
      try {
        const ns = Number(
          readFileSync(`/proc/${member}/task/${task}/schedstat`, 'utf8').split(' ')[0],
        );
        times.set(task, { kind, ns });
      } catch {
        // ended meanwhile
      }
    }
  }
  return times;
}

/**
 * Follows the CPU time the tree of `pid` uses from now on, reading every
 * thread's run time every `everyMs` (a thread that ends loses at most what
 * it ran since the last reading; threads started meanwhile count from
 * zero). `used()` answers the milliseconds run so far by process kind and
 * in all ({ ui, web, network, other, all }); `stop()` ends the readings.
 */
export function followCpu(pid, everyMs = 250) {
  const start = threadRunTimes(pid);
  const last = new Map(start);
  const read = () => {
    for (const [task, time] of threadRunTimes(pid)) last.set(task, time);
  };
  const timer = setInterval(read, everyMs);
  return {
    used() {
      read();
      const byKind = { ui: 0, web: 0, network: 0, other: 0, all: 0 };
      for (const [task, { kind, ns }] of last) {
        const ms = (ns - (start.get(task)?.ns ?? 0)) / 1e6;
        byKind[kind] += ms;
        byKind.all += ms;
      }
      return byKind;
    },
    stop: () => clearInterval(timer),
  };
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

/**
 * The script heap in MB after the last collection of the largest heap in
 * `log` (the page's; workers have their own, smaller ones); 0 without one.
 */
export function scriptHeapMegabytes(log) {
  const lastByHeap = new Map();
  for (const [, heap, kilobytes] of log.matchAll(/\[GC<(0x[0-9a-f]+)>: .*=> (\d+)kb, p=/g))
    lastByHeap.set(heap, Number(kilobytes) / 1024);
  return Math.max(0, ...lastByHeap.values());
}
