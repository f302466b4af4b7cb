// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import { fixture, runConformance } from './backendConformance.mjs';
import { installFakeBackend, type FakeBackend } from './fakeBackend';

let backend: FakeBackend | null = null;
afterEach(() => backend?.uninstall());

describe('the fake back end', () => {
  // The same table runs against the real program in the end-to-end suite.
  it('answers the conformance table as the program does', async () => {
    backend = installFakeBackend();
    const root = '/conformance';
    for (const [path, entry] of Object.entries(fixture)) {
      if (entry === null) backend.dir(`${root}/${path}`);
      else if (typeof entry === 'string') backend.put(`${root}/${path}`, entry);
      else backend.binary(`${root}/${path}`, entry);
    }
    const bridge = backend.bridge;
    const mismatches = await runConformance(root, (command, args) =>
      bridge.invoke(command, args).then(
        (ok: unknown) => ({ ok }),
        (err: unknown) => ({ err: String(err) }),
      ),
    );
    expect(mismatches).toEqual([]);
  });
});
