// The end-to-end harness itself: a script that starts the program and then
// fails, forgets to close it, or is ended from outside exits by itself and
// leaves no process of the launch behind; and the runner's time limits end
// a test file that hangs, and the whole run, with the failure reported.
import { test, describe, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { chmodSync, existsSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { processesOf, root, scaled } from './harness.mjs';

const work = mkdtempSync(join(tmpdir(), 'vorlane-harness-test-'));
after(() => rmSync(work, { recursive: true, force: true }));

/**
 * Runs `command` with `args` and `env` added; resolves with its exit code
 * (null when `limitMs` passed first and it was killed) and its output.
 * `onOutput` sees the output as it comes, with the child.
 */
function run(command, args, { env = {}, limitMs, onOutput = () => {} }) {
  // Not a test file of this run: the runner's mark would make a node run
  // in it take itself for one.
  const inherited = { ...process.env };
  delete inherited.NODE_TEST_CONTEXT;
  return new Promise((resolve) => {
    const child = spawn(command, args, {
      cwd: root,
      env: { ...inherited, ...env },
      stdio: ['ignore', 'pipe', 'pipe'],
      detached: true,
    });
    let output = '';
    const take = (chunk) => {
      output += chunk;
      onOutput(output, child);
    };
    child.stdout.on('data', take);
    child.stderr.on('data', take);
    const timer = setTimeout(() => {
      try {
        process.kill(-child.pid, 'SIGKILL');
      } catch {
        // gone already
      }
      resolve({ code: null, output });
    }, limitMs);
    child.on('exit', (code, signal) => {
      clearTimeout(timer);
      // Let the last of the output in.
      setTimeout(() => resolve({ code: code ?? signal, output }), 200);
    });
  });
}

describe('a script that started the program', () => {
  // Each script prints the launch's home as soon as it has one. The fake
  // browser never answers the driver: the launch fails after the program
  // (the fake) has started.
  const neverAnswers = join(work, 'never-answers');
  writeFileSync(neverAnswers, '#!/bin/sh\nexec sleep 600\n');
  chmodSync(neverAnswers, 0o755);
  const cases = [
    {
      name: 'whose launch failed after the program started',
      script: `const home = makeHome(); console.log('home=' + home.home);
               await launch({ home, binary: ${JSON.stringify(neverAnswers)} });`,
      // The driver waits for the browser for ever; the client's wait for
      // the session (120 s), scaled down to 24 s, ends the launch.
      env: { VORLANE_E2E_WAIT_SCALE: '0.2' },
      failed: true,
    },
    {
      name: 'and ended without closing it',
      script: `const home = makeHome(); console.log('home=' + home.home);
               await startEditor({ home }); console.log('started');`,
      failed: false,
    },
    {
      name: 'and was ended by a signal while the program ran',
      script: `const home = makeHome(); console.log('home=' + home.home);
               await startEditor({ home }); console.log('started');
               await new Promise(() => setInterval(() => {}, 1000));`,
      signalWhenStarted: 'SIGTERM',
      failed: true,
    },
  ];
  for (const { name, script, env, failed, signalWhenStarted } of cases) {
    test(`${name} exits by itself and leaves none of its processes`, async () => {
      const module = `import { launch, makeHome } from './e2e/harness.mjs';
                      import { startEditor } from './e2e/editorHelpers.mjs';
                      ${script}`;
      const result = await run(process.execPath, ['--input-type=module', '-e', module], {
        env,
        limitMs: scaled(120_000),
        onOutput: (output, child) => {
          if (signalWhenStarted && output.includes('started\n') && !child.signalled) {
            child.signalled = true;
            child.kill(signalWhenStarted);
          }
        },
      });
      const home = /home=(\S+)/.exec(result.output)?.[1];
      assert.ok(home, result.output);
      assert.notEqual(result.code, null, `the script did not end:\n${result.output}`);
      assert.equal(result.code !== 0, failed, result.output);
      assert.deepEqual(processesOf({ home }), []);
      assert.equal(existsSync(home), false);
    });
  }
});

describe("the runner's time limits", () => {
  // Test files of their own (outside e2e/, which the whole run takes).
  const quick = join(work, 'quick.test.mjs');
  writeFileSync(quick, `import { test } from 'node:test';\ntest('passes', () => {});\n`);
  const stuck = (n) => {
    const file = join(work, `stuck${n}.test.mjs`);
    writeFileSync(
      file,
      `import { test } from 'node:test';\n` +
        `test('never ends', () => new Promise(() => setInterval(() => {}, 1000)));\n`,
    );
    return file;
  };
  // At this scale a file may take 12 s and the run 36 s.
  const env = { VORLANE_E2E_WAIT_SCALE: '0.01' };

  test('end a file that hangs, report it, and go on with the next', async () => {
    const hanging = stuck(0);
    const result = await run('scripts/run-e2e.sh', [hanging, quick], {
      env,
      limitMs: scaled(120_000),
    });
    assert.notEqual(result.code, null, `the run did not end:\n${result.output}`);
    assert.notEqual(result.code, 0);
    assert.match(result.output, new RegExp(`not ok \\d+ - ${hanging}[^]*timed out`));
    assert.match(result.output, /ok \d+ - passes/);
  });

  test('end the whole run past its limit, saying so', async () => {
    const files = [1, 2, 3, 4].map(stuck);
    const result = await run('scripts/run-e2e.sh', files, { env, limitMs: scaled(180_000) });
    assert.notEqual(result.code, null, `the run did not end:\n${result.output}`);
    assert.notEqual(result.code, 0);
    assert.match(result.output, /passed its limit of 36 s and was ended/);
    assert.doesNotMatch(result.output, new RegExp(`- ${files[3]}`));
  });
});
