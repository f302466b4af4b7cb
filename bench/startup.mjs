// Start-up benchmark: time from exec of build/vorlane to the page's first
// rendered frame (the "vorlane:first-frame" performance mark), median of
// several runs, each with a fresh home, beside the minimal WebKitGTK
// program (bench/minimal_webview) started the same way in the same run,
// runs of the two alternating. Prints the median of each start-up step too,
// the minimal program's beside the program's where both have the step. Starts its own Xvfb when no display is set.
//
//   node bench/startup.mjs [runs]
import { loadavg } from 'node:os';
import { startXvfb } from './display.mjs';
import { launchProgram } from './launch.mjs';

const runs = Number(process.argv[2] ?? 7);

/** One start to the first frame; the program quits by itself after it. */
async function oneRun(kind, env) {
  const running = await launchProgram(kind, { env, exitAfterFrame: true });
  await running.stop();
  const steps = new Map(
    [...running.output().matchAll(/^(\S+) ([\d.]+)$/gm)].map(([, name, ms]) => [name, Number(ms)]),
  );
  return { wall: running.wall, reported: running.reported, steps };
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
  // Warm the file cache; not counted.
  await oneRun('vorlane', env);
  await oneRun('minimal', env);
  const results = [];
  const baselines = [];
  for (let i = 0; i < runs; i++) {
    results.push(await oneRun('vorlane', env));
    baselines.push(await oneRun('minimal', env));
  }
  const wall = median(results.map((r) => r.wall));
  const reported = median(results.map((r) => r.reported));
  const baseline = median(baselines.map((r) => r.wall));
  // Each step's median, beside the minimal program's where it has the same
  // step (its first frame stands beside the program's).
  const stepMedian = (runsOf, name) => {
    const times = runsOf.map((r) => r.steps.get(name)).filter((t) => t !== undefined);
    return times.length ? median(times) : undefined;
  };
  const cell = (ms) => (ms === undefined ? '' : `${ms.toFixed(0)} ms`).padStart(8);
  console.log(`  ${'step'.padEnd(34)} ${'program'.padStart(8)} ${'minimal'.padStart(8)}`);
  for (const name of results[0].steps.keys()) {
    const minimalName = name === 'vorlane:first-frame' ? 'first-frame' : name;
    console.log(
      `  ${name.padEnd(34)} ${cell(stepMedian(results, name))} ${cell(stepMedian(baselines, minimalName))}`,
    );
  }
  for (const name of baselines[0].steps.keys()) {
    if (!results[0].steps.has(name) && name !== 'first-frame')
      console.log(`  ${name.padEnd(34)} ${cell(undefined)} ${cell(stepMedian(baselines, name))}`);
  }
  console.log(
    `start-up to first frame: median ${wall.toFixed(0)} ms wall (${reported.toFixed(0)} ms by the program's clock) over ${runs} runs; load average ${loadavg()[0].toFixed(1)}`,
  );
  console.log(
    `  minimal WebKitGTK program: ${baseline.toFixed(0)} ms wall; the program takes ${(wall / baseline).toFixed(2)}× (aim ≤ 1.15×)`,
  );
} finally {
  xvfb?.kill();
}
