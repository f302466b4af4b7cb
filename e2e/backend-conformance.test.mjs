// The page tests' fake back end against the real one: the conformance table
// (web/platform/testing/backendConformance.mjs) sent through the bridge of
// the real program, on a real fixture folder. The same table runs against
// the fake in Vitest, so the two answer alike.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fixture, runConformance } from '../web/platform/testing/backendConformance.mjs';
import { invoke, makeHome } from './harness.mjs';
import { startEditor } from './editorHelpers.mjs';

describe('the back end answers the conformance table', () => {
  let app;
  let root;
  before(async () => {
    const home = makeHome();
    root = join(home.home, 'conformance');
    for (const [path, entry] of Object.entries(fixture)) {
      const full = join(root, path);
      if (entry === null) {
        mkdirSync(full, { recursive: true });
        continue;
      }
      mkdirSync(dirname(full), { recursive: true });
      writeFileSync(full, typeof entry === 'string' ? entry : Buffer.from(entry));
    }
    app = await startEditor({ home });
  });
  after(async () => app?.close());

  test('as the fake back end of the page tests does', async () => {
    const mismatches = await runConformance(root, (command, args) =>
      invoke(app.driver, command, args),
    );
    assert.deepEqual(mismatches, []);
  });
});
