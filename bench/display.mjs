// What the benchmarks that show a web view need of the machine: a private X
// server when no display is set, and whether a GPU is there (the program
// draws without accelerated compositing where it is not).
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

/**
 * Starts Xvfb on a free display with a screen of `size` ("WIDTHxHEIGHT");
 * answers the process and its display name.
 */
export function startXvfb(size = '1600x1000') {
  const file = join(mkdtempSync(join(tmpdir(), 'vorlane-bench-x-')), 'display');
  const xvfb = spawn(
    'sh',
    ['-c', `exec Xvfb -displayfd 3 -screen 0 ${size}x24 -nolisten tcp 3>${file}`],
    { stdio: 'ignore' },
  );
  for (let i = 0; i < 200; i++) {
    const number = existsSync(file) ? readFileSync(file, 'utf8').trim() : '';
    if (number) return { xvfb, display: `:${number}` };
    spawnSync('sleep', ['0.05']);
  }
  throw new Error('Xvfb did not start');
}

/**
 * `base` (the process's environment by default) with a display: the one set,
 * or a private Xvfb started here. Answers { env, stop }, where `stop` ends
 * the private server (and does nothing when the display was set).
 */
export function withDisplay(base = process.env) {
  const env = { ...base };
  if (env.DISPLAY) return { env, stop: () => {} };
  const { xvfb, display } = startXvfb();
  env.DISPLAY = display;
  return { env, stop: () => xvfb.kill() };
}

/**
 * Gives this process a display: leaves a set DISPLAY alone, else starts a
 * private Xvfb and sets DISPLAY to it (programs started later inherit it).
 * Answers a function that ends the private server (a no-op otherwise).
 */
export function ensureDisplay() {
  if (process.env.DISPLAY) return () => {};
  const { xvfb, display } = startXvfb();
  process.env.DISPLAY = display;
  return () => xvfb.kill();
}

/** True when the machine offers a GPU render node (/dev/dri/renderD*). */
export function gpuPresent() {
  return (
    existsSync('/dev/dri') && readdirSync('/dev/dri').some((name) => name.startsWith('renderD'))
  );
}
