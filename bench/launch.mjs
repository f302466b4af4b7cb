// Starting the program, or the minimal WebKitGTK baseline, the way the
// benchmarks measure them: a fresh home each, the start-up probe on, and a
// promise that settles once the page shows what it starts with (the
// program's App rendered, the minimal program's page drawn).
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { build } from 'esbuild';
import { closedUpdateEndpoint } from '../e2e/harness.mjs';

/** The program measured: build/vorlane, or another build named by VORLANE_BENCH_PROGRAM. */
export const vorlaneProgram =
  process.env.VORLANE_BENCH_PROGRAM ?? new URL('../build/vorlane', import.meta.url).pathname;
export const minimalProgram = new URL('../build/minimal_webview', import.meta.url).pathname;

/**
 * How each program says its page is ready. The program's first frame is its
 * start-up shell; its probe goes on to the App's first rendered frame.
 */
const firstFrame = {
  vorlane: {
    env: { VORLANE_STARTUP_PROBE: '1' },
    exitEnv: { VORLANE_STARTUP_PROBE_EXIT: '1' },
    holdEnv: { VORLANE_STARTUP_PROBE_HOLD: '1' },
    pattern: /^vorlane:app-rendered ([\d.]+)\n/m,
  },
  minimal: {
    env: { MINIMAL_WEBVIEW_PROBE: '1' },
    exitEnv: { MINIMAL_WEBVIEW_PROBE_EXIT: '1' },
    pattern: /^first-frame ([\d.]+)\n/m,
  },
};

/**
 * Starts `kind` ("vorlane" or "minimal") with `args` and a fresh home (or
 * `home`, kept afterwards); resolves once the page is ready with { child,
 * home, wall (ms from spawn), reported (ms by its own clock), output,
 * arrivals (each step's name to the ms from spawn when its line arrived),
 * stop() }. With `exitAfterFrame` the program quits by itself then. With
 * `holdFirstFrame` the program keeps its first frame on screen for a few
 * seconds, and `onStep(name, wallMs)` sees each step as it arrives. With
 * `keepErrors` what it and its web processes print on stderr is kept for
 * `errors()`. `program` runs another build in place of build/vorlane.
 */
export function launchProgram(
  kind,
  {
    args = [],
    env = process.env,
    exitAfterFrame = false,
    holdFirstFrame = false,
    home: givenHome,
    onStep = () => {},
    keepErrors = false,
    program = kind === 'vorlane' ? vorlaneProgram : minimalProgram,
  } = {},
) {
  const probe = firstFrame[kind];
  const home = givenHome ?? mkdtempSync(join(tmpdir(), 'vorlane-bench-'));
  const started = process.hrtime.bigint();
  const child = spawn(program, args, {
    env: {
      ...env,
      HOME: home,
      XDG_CONFIG_HOME: join(home, 'config'),
      XDG_DATA_HOME: join(home, 'data'),
      XDG_CACHE_HOME: join(home, 'cache'),
      MESA_SHADER_CACHE_DISABLE: 'true',
      // The update check goes to a closed loopback port (an override the
      // program reads only under automation), never to the release host.
      VORLANE_AUTOMATION: '1',
      VORLANE_UPDATE_ENDPOINT: closedUpdateEndpoint,
      ...probe.env,
      ...(exitAfterFrame ? probe.exitEnv : {}),
      ...(holdFirstFrame ? probe.holdEnv : {}),
    },
    stdio: ['ignore', 'pipe', keepErrors ? 'pipe' : 'ignore'],
  });
  const removeHome = () => {
    if (givenHome) return;
    // The web processes may still hold files in the home for a moment;
    // a leftover temporary folder is no reason to lose the figures.
    try {
      rmSync(home, { recursive: true, force: true });
    } catch {
      // left for the system's temporary-folder clean-up
    }
  };
  const exited = new Promise((resolve) => child.once('exit', resolve));
  const stop = async () => {
    if (child.exitCode === null && child.signalCode === null) child.kill();
    await exited;
    removeHome();
  };
  let errors = '';
  child.stderr?.on('data', (chunk) => (errors += chunk));
  return new Promise((resolve, reject) => {
    let output = '';
    let settled = false;
    const arrivals = new Map();
    const timer = setTimeout(() => child.kill(), 30_000);
    child.stdout.on('data', (chunk) => {
      const now = Number(process.hrtime.bigint() - started) / 1e6;
      // Lines are read once they are whole; a chunk may end inside one.
      const from = output.lastIndexOf('\n') + 1;
      output += chunk;
      const whole = output.slice(from, output.lastIndexOf('\n') + 1);
      for (const [, name] of whole.matchAll(/^(\S+) [\d.]+$/gm)) {
        if (arrivals.has(name)) continue;
        arrivals.set(name, now);
        onStep(name, now);
      }
      const match = probe.pattern.exec(output);
      if (!match || settled) return;
      settled = true;
      clearTimeout(timer);
      resolve({
        child,
        home,
        wall: now,
        reported: Number(match[1]),
        output: () => output,
        arrivals,
        errors: () => errors,
        stop,
      });
    });
    child.once('exit', () => {
      clearTimeout(timer);
      if (!probe.pattern.test(output)) {
        removeHome();
        reject(new Error(`${kind}: no first frame`));
      }
    });
  });
}

/** The editor benchmark's document generator, compiled for Node. */
export async function loadGenerator() {
  const out = join(mkdtempSync(join(tmpdir(), 'vorlane-bench-gen-')), 'generate.mjs');
  await build({
    entryPoints: [new URL('./editor/generate.ts', import.meta.url).pathname],
    outfile: out,
    format: 'esm',
    logLevel: 'warning',
  });
  return import(out);
}

/**
 * Starts `program` with `args` and the minimal program at the same time,
 * each logging its script engine's collections (JSC_logGC), lets both idle
 * for `settleMs` and hands them to `read` as { program, minimal } (each with
 * its `child` and `errors()`): two programs read at the same moment see the
 * same machine. Both are stopped afterwards, also when a start or `read`
 * fails. Returns what `read` returns.
 */
export async function besideMinimal({ env, program, args, settleMs }, read) {
  const gcEnv = { ...env, JSC_logGC: '1' };
  const started = await Promise.allSettled([
    launchProgram('vorlane', { program, args, env: gcEnv, keepErrors: true }),
    launchProgram('minimal', { env: gcEnv, keepErrors: true }),
  ]);
  const running = started.filter((result) => result.status === 'fulfilled').map((r) => r.value);
  try {
    const failed = started.find((result) => result.status === 'rejected');
    if (failed) throw failed.reason;
    await new Promise((resolve) => setTimeout(resolve, settleMs));
    return read({ program: running[0], minimal: running[1] });
  } finally {
    await Promise.all(running.map((run) => run.stop()));
  }
}
