// Start-up benchmark: time from exec of build/vorlane to the page's first
// rendered frame (the "vorlane:first-frame" performance mark), median of
// several runs, each with a fresh home. Starts its own Xvfb when no display
// is set.
//
//   node bench/startup.mjs [runs]
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startXvfb } from './display.mjs';

const program = new URL('../build/vorlane', import.meta.url).pathname;
const runs = Number(process.argv[2] ?? 7);

function oneRun(env) {
  return new Promise((done, fail) => {
    const home = mkdtempSync(join(tmpdir(), 'vorlane-bench-'));
    const started = process.hrtime.bigint();
    const child = spawn(program, [], {
      env: {
        ...env,
        HOME: home,
        XDG_CONFIG_HOME: join(home, 'config'),
        XDG_DATA_HOME: join(home, 'data'),
        XDG_CACHE_HOME: join(home, 'cache'),
        MESA_SHADER_CACHE_DISABLE: 'true',
        VORLANE_STARTUP_PROBE: '1',
        VORLANE_STARTUP_PROBE_EXIT: '1',
      },
      stdio: ['ignore', 'pipe', 'ignore'],
    });
    let output = '';
    const timer = setTimeout(() => child.kill(), 20_000);
    child.stdout.on('data', (chunk) => {
      output += chunk;
      const match = /vorlane:first-frame ([\d.]+)/.exec(output);
      if (match) {
        const steps = new Map(
          [...output.matchAll(/^(\S+) ([\d.]+)$/gm)].map(([, name, ms]) => [name, Number(ms)]),
        );
        const wall = Number(process.hrtime.bigint() - started) / 1e6;
        clearTimeout(timer);
        child.kill();
        child.once('exit', () => {
          // The web processes may still hold files in the home for a moment;
          // a leftover temporary folder is no reason to lose the figures.
          try {
            rmSync(home, { recursive: true, force: true });
          } catch {
            // left for the system's temporary-folder clean-up
          }
          done({ wall, reported: Number(match[1]), steps });
        });
      }
    });
    child.on('exit', () => {
      clearTimeout(timer);
      if (!/vorlane:first-frame/.test(output)) fail(new Error('no first-frame mark'));
    });
  });
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const env = { ...process.env };
let xvfb;
if (!env.DISPLAY) {
  const started = startXvfb();
  xvfb = started.xvfb;
  env.DISPLAY = started.display;
}
try {
  await oneRun(env); // warm the file cache; not counted
  const results = [];
  for (let i = 0; i < runs; i++) results.push(await oneRun(env));
  const wall = median(results.map((r) => r.wall));
  const reported = median(results.map((r) => r.reported));
  for (const name of results[0].steps.keys()) {
    const times = results.map((r) => r.steps.get(name)).filter((t) => t !== undefined);
    console.log(`  ${name.padEnd(26)} ${median(times).toFixed(0).padStart(5)} ms`);
  }
  console.log(
    `start-up to first frame: median ${wall.toFixed(0)} ms wall (${reported.toFixed(0)} ms by the program's clock) over ${runs} runs; aim < 500 ms`,
  );
} finally {
  xvfb?.kill();
}
