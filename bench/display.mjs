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

/** True when the machine offers a GPU render node (/dev/dri/renderD*). */
export function gpuPresent() {
  return (
    existsSync('/dev/dri') && readdirSync('/dev/dri').some((name) => name.startsWith('renderD'))
  );
}
