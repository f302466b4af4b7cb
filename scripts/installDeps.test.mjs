// The dependency installer on a copy of itself, with dpkg-query and apt-get
// replaced by stand-ins on PATH: which package states count as installed,
// how it waits for another package manager's lock, and that --npm-only never
// reaches for system packages.
import { spawnSync } from 'node:child_process';
import {
  chmodSync,
  cpSync,
  existsSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  rmSync,
  symlinkSync,
  writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterEach, describe, expect, it } from 'vitest';

const script = join(dirname(fileURLToPath(import.meta.url)), 'install-deps.sh');

// dpkg-query as dpkg has it: -W with a -f format of ${Package} and
// ${Status}, one record per package it knows, an error for the others.
// States come from $FAKE_DPKG_STATES ("name status" lines); a package not
// listed there is installed.
const fakeDpkgQuery = `#!/usr/bin/env bash
format='\${Status}'
names=()
while (($#)); do
  case "$1" in
    -W|--show) ;;
    -f) shift; format=$1 ;;
    -f*|--showformat=*) format=\${1#*=}; format=\${format#-f} ;;
    *) names+=("$1") ;;
  esac
  shift
done
declare -A states=()
while read -r name status || [[ -n $name ]]; do states[$name]=$status; done < "$FAKE_DPKG_STATES"
found=0
for name in "\${names[@]}"; do
  status=\${states[$name]:-install ok installed}
  if [[ $status == absent ]]; then
    echo "dpkg-query: no packages found matching $name" >&2
    found=1
    continue
  fi
  record=\${format//'\${Package}'/$name}
  record=\${record//'\${Status}'/$status}
  printf "$record"
done
exit $found
`;

// apt-get that writes its arguments to $FAKE_APT_LOG and answers as
// $FAKE_APT_ANSWERS says, one line per call: "ok", "locked" (another
// package manager holds the lists' lock) or "broken"; past the last line it
// answers "ok".
const fakeAptGet = `#!/usr/bin/env bash
echo "$*" >> "$FAKE_APT_LOG"
call=$(wc -l < "$FAKE_APT_LOG")
answer=$(sed -n "\${call}p" "$FAKE_APT_ANSWERS")
case "$answer" in
  locked)
    echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)" >&2
    echo "E: Unable to lock directory /var/lib/apt/lists/" >&2
    exit 100 ;;
  broken) echo "E: Unable to locate package nothing-like-it" >&2; exit 100 ;;
esac
exit 0
`;

const folders = [];
afterEach(() => {
  for (const folder of folders.splice(0)) rmSync(folder, { recursive: true, force: true });
});

/**
 * Runs a copy of the installer (its node_modules a link, so npm is left
 * alone) with the stand-ins first on PATH. Returns its exit code, output and
 * the apt-get calls it made, one string of arguments each.
 */
function runInstaller({ states = '', answers = '', args = [] }) {
  const root = mkdtempSync(join(tmpdir(), 'vorlane-install-deps-'));
  folders.push(root);
  mkdirSync(join(root, 'scripts'));
  cpSync(script, join(root, 'scripts/install-deps.sh'));
  symlinkSync(tmpdir(), join(root, 'node_modules'));
  const bin = join(root, 'bin');
  mkdirSync(bin);
  for (const [name, body] of [
    ['dpkg-query', fakeDpkgQuery],
    ['apt-get', fakeAptGet],
    ['sudo', '#!/bin/sh\nexec "$@"\n'],
  ]) {
    writeFileSync(join(bin, name), body);
    chmodSync(join(bin, name), 0o755);
  }
  writeFileSync(join(root, 'states'), states);
  writeFileSync(join(root, 'answers'), answers);
  const log = join(root, 'apt.log');
  const run = spawnSync('bash', [join(root, 'scripts/install-deps.sh'), ...args], {
    encoding: 'utf8',
    env: {
      ...process.env,
      PATH: `${bin}:${process.env.PATH}`,
      FAKE_DPKG_STATES: join(root, 'states'),
      FAKE_APT_ANSWERS: join(root, 'answers'),
      FAKE_APT_LOG: log,
      VORLANE_APT_LOCK_WAIT: '60',
    },
  });
  const calls = existsSync(log) ? readFileSync(log, 'utf8').trim().split('\n') : [];
  return { status: run.status, output: run.stdout + run.stderr, calls };
}

/** The packages an apt-get call installs (the arguments after its options). */
const installed = (call) =>
  call
    .replace(/^.*install /, '')
    .split(' ')
    .filter((word) => !word.startsWith('-') && !word.includes('='));

// Each run starts a few dozen processes, which a loaded machine makes slow.
describe('install-deps.sh', { timeout: 60_000 }, () => {
  it.each([
    ['its triggers not yet run', 'dbus install ok triggers-pending\n'],
    ['awaiting another package’s triggers', 'xvfb install ok triggers-awaited\n'],
    ['on hold', 'cmake hold ok installed\n'],
  ])('counts a package %s as installed and calls no apt-get', (_name, states) => {
    const run = runInstaller({ states });
    expect(run.output).not.toContain('Installing');
    expect(run.calls).toEqual([]);
    expect(run.status).toBe(0);
  });

  it('installs the packages that are absent or whose set-up did not finish, and only them', () => {
    const run = runInstaller({
      states: [
        'dbus install ok triggers-pending',
        'openbox install ok half-configured',
        'xdotool install ok unpacked',
        'xclip deinstall ok config-files',
        'cmake absent',
        'xauth install reinstreq half-installed',
      ].join('\n'),
    });
    expect(run.status).toBe(0);
    expect(run.calls).toHaveLength(2);
    expect(run.calls[0]).toMatch(/\bupdate\b/);
    expect(installed(run.calls[1]).sort()).toEqual(
      ['cmake', 'openbox', 'xauth', 'xclip', 'xdotool'].sort(),
    );
  });

  it('waits for another package manager’s lock, saying so, and then installs', () => {
    const run = runInstaller({ states: 'cmake absent\n', answers: 'locked\nlocked\nok\nok\n' });
    expect(run.output).toContain('Another package manager is running');
    expect(run.calls.map((call) => call.match(/\b(update|install)\b/)[1])).toEqual([
      'update',
      'update',
      'update',
      'install',
    ]);
    // dpkg's own lock is waited for by apt-get itself.
    expect(run.calls[3]).toMatch(/DPkg::Lock::Timeout=\d+/);
    expect(run.status).toBe(0);
  });

  it('stops at once, with apt-get’s error, when it fails for another reason', () => {
    const run = runInstaller({ states: 'cmake absent\n', answers: 'ok\nbroken\n' });
    expect(run.calls).toHaveLength(2);
    expect(run.output).toContain('Unable to locate package');
    expect(run.output).not.toContain('Another package manager is running');
    expect(run.status).not.toBe(0);
  });

  it('leaves system packages alone with --npm-only', () => {
    const run = runInstaller({ states: 'cmake absent\n', args: ['--npm-only'] });
    expect(run.calls).toEqual([]);
    expect(run.status).toBe(0);
  });
});
