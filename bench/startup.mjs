// Start-up benchmark: time from exec of build/vorlane to the page's first
// frame (the start-up shell, "vorlane:first-frame") and to the App's first
// rendered frame ("vorlane:app-rendered"), median of several runs, each with
// a fresh home, beside the minimal WebKitGTK program (bench/minimal_webview)
// started the same way in the same run, runs of the two alternating. Prints
// the median of each start-up step too, the minimal program's beside the
// program's where both have the step. Starts its own Xvfb when no display is
// set, and its own session bus when none is set: a desktop has one, and
// without it each start would first find or start a bus through the
// display (dbus-launch), which no desktop start does.
//
// Figures by wall clock run from spawn to the line reaching this script; by
// the program's clock, from the process's creation to the moment the step
// happened (the page's marks are dated by when the page set them).
//
//   node bench/startup.mjs [runs] [--before PROGRAM]
//     --before: another build of the program (an earlier one, say) started
//     in turn with the two in the same runs; its figures are printed after
//     the program's, each against the same minimal program's.
//   node bench/startup.mjs --screenshots DIR
//     PNGs of the whole screen while the program holds its first frame
//     (at once, after 1 s and after 2 s), with the remembered theme light
//     and dark, and after the App rendered: what the first frame really shows.
import { execFileSync, spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { withDisplay } from './display.mjs';
import { launchProgram } from './launch.mjs';

const args = process.argv.slice(2);
/** The value after `flag` among the arguments, taking both out of them. */
function option(flag) {
  const at = args.indexOf(flag);
  return at === -1 ? undefined : args.splice(at, 2)[1];
}
const screenshotsAt = option('--screenshots');
const beforeProgram = option('--before');
const runs = screenshotsAt ? 0 : Number(args[0] ?? 7);

/**
 * One start to the App's first frame (`program`: another build than
 * build/vorlane); the program quits by itself after it.
 */
async function oneRun(kind, env, program) {
  const running = await launchProgram(kind, {
    env,
    exitAfterFrame: true,
    ...(program ? { program } : {}),
  });
  await running.stop();
  const steps = new Map(
    [...running.output().matchAll(/^(\S+) ([\d.]+)$/gm)].map(([, name, ms]) => [name, Number(ms)]),
  );
  return { arrivals: running.arrivals, steps };
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

/** The median of `pick(run)` over the runs that have it. */
function medianOf(runsOf, pick) {
  const values = runsOf.map(pick).filter((value) => value !== undefined);
  return values.length ? median(values) : undefined;
}

const cell = (ms) => (ms === undefined ? '' : `${ms.toFixed(0)} ms`).padStart(8);

async function measure(env) {
  // Warm the file cache; not counted.
  await oneRun('vorlane', env);
  await oneRun('minimal', env);
  if (beforeProgram) await oneRun('vorlane', env, beforeProgram);
  const results = [];
  const baselines = [];
  const before = [];
  for (let i = 0; i < runs; i++) {
    results.push(await oneRun('vorlane', env));
    baselines.push(await oneRun('minimal', env));
    if (beforeProgram) before.push(await oneRun('vorlane', env, beforeProgram));
  }

  // Each step's median by the program's clock, beside the minimal program's
  // where it has the same step; its first frame stands beside the program's.
  const minimalName = (name) => (name === 'vorlane:first-frame' ? 'first-frame' : name);
  const names = new Set([...results.flatMap((r) => [...r.steps.keys()])]);
  for (const r of baselines)
    for (const name of r.steps.keys()) if (name !== 'first-frame') names.add(name);
  const at = (name) =>
    medianOf(results, (r) => r.steps.get(name)) ??
    medianOf(baselines, (r) => r.steps.get(minimalName(name)));
  console.log(`  ${'step'.padEnd(34)} ${'program'.padStart(8)} ${'minimal'.padStart(8)}`);
  for (const name of [...names].sort((a, b) => at(a) - at(b))) {
    const own = medianOf(results, (r) => r.steps.get(name));
    const minimal = medianOf(baselines, (r) => r.steps.get(minimalName(name)));
    console.log(`  ${name.padEnd(34)} ${cell(own)} ${cell(minimal)}`);
  }

  const minimalWall = medianOf(baselines, (r) => r.arrivals.get('first-frame'));
  const minimalClock = medianOf(baselines, (r) => r.steps.get('first-frame'));
  const figure = (label, name, aim, of = results) => {
    const wall = medianOf(of, (r) => r.arrivals.get(name));
    const clock = medianOf(of, (r) => r.steps.get(name));
    console.log(
      `${label}: ${wall.toFixed(0)} ms wall, ${clock.toFixed(0)} ms by the program's clock; ` +
        `${(wall / minimalWall).toFixed(2)}× / ${(clock / minimalClock).toFixed(2)}× the minimal program${aim}`,
    );
  };
  console.log(
    `over ${runs} runs, load average ${loadavg()[0].toFixed(1)}; minimal WebKitGTK program's first frame: ` +
      `${minimalWall.toFixed(0)} ms wall, ${minimalClock.toFixed(0)} ms by its clock`,
  );
  figure('start-up to first frame (start-up shell)', 'vorlane:first-frame', ' (aim ≤ 1.15×)');
  figure('start-up to the App rendered', 'vorlane:app-rendered', '');
  if (!beforeProgram) return;
  console.log(`the build before (${beforeProgram}), in the same runs:`);
  figure('  start-up to first frame (start-up shell)', 'vorlane:first-frame', '', before);
  figure('  start-up to the App rendered', 'vorlane:app-rendered', '', before);
}

/**
 * `env` with a session bus: the one set, or a private dbus-daemon started
 * here. Answers { env, stop }, where `stop` ends the private bus (and does
 * nothing when one was set).
 */
async function withSessionBus(env) {
  if (env.DBUS_SESSION_BUS_ADDRESS) return { env, stop: () => {} };
  const daemon = spawn('dbus-daemon', ['--session', '--nofork', '--print-address=1'], {
    stdio: ['ignore', 'pipe', 'ignore'],
  });
  const address = await new Promise((resolve, reject) => {
    let text = '';
    daemon.stdout.on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) resolve(text.split('\n')[0].trim());
    });
    daemon.once('exit', () => reject(new Error('dbus-daemon did not start')));
  });
  return { env: { ...env, DBUS_SESSION_BUS_ADDRESS: address }, stop: () => daemon.kill() };
}

/** Blocks this script for `ms` (while the program holds its first frame). */
const pause = (ms) => Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, ms);

/** The whole screen as a PNG at `file`. */
function screenshot(env, file) {
  execFileSync('import', ['-window', 'root', file], { env });
}

/**
 * Screenshots of the first frame with the remembered theme `theme`: a first
 * start with that colour theme in the settings leaves its copy in local
 * storage, the second start holds its first frame for the screenshot.
 */
async function screenshotsOf(env, theme, folder) {
  const home = mkdtempSync(join(tmpdir(), 'vorlane-bench-'));
  try {
    const config = join(home, 'config', 'com.vorlane.desktop');
    mkdirSync(config, { recursive: true });
    writeFileSync(
      join(config, 'settings.json'),
      JSON.stringify({ appearance: { colorTheme: theme } }),
    );
    // The first start writes the remembered copy; give local storage time
    // to reach the disk before the program is stopped.
    const first = await launchProgram('vorlane', { env, home });
    await new Promise((resolve) => setTimeout(resolve, 3000));
    await first.stop();

    const shots = [];
    const second = await launchProgram('vorlane', {
      env,
      home,
      holdFirstFrame: true,
      onStep: (name) => {
        if (name !== 'vorlane:first-frame') return;
        // The frame may reach the screen a moment after its mark; the
        // hold keeps anything else from being drawn meanwhile.
        for (const after of [0, 1000, 2000]) {
          if (after) pause(1000);
          const file = join(folder, `first-frame-${theme}-${after}ms.png`);
          screenshot(env, file);
          shots.push(file);
        }
      },
    });
    await new Promise((resolve) => setTimeout(resolve, 1000));
    const rendered = join(folder, `app-rendered-${theme}.png`);
    screenshot(env, rendered);
    shots.push(rendered);
    await second.stop();
    return shots;
  } finally {
    rmSync(home, { recursive: true, force: true });
  }
}

const { env: displayEnv, stop: stopDisplay } = withDisplay();
const { env, stop: stopBus } = await withSessionBus(displayEnv);
try {
  if (screenshotsAt) {
    mkdirSync(screenshotsAt, { recursive: true });
    for (const theme of ['light', 'dark'])
      for (const file of await screenshotsOf(env, theme, screenshotsAt)) console.log(file);
  } else {
    await measure(env);
  }
} finally {
  stopBus();
  stopDisplay();
}
