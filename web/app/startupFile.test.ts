// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { isCommandError } from '../platform';
import { installFakeBridge, type FakeBridge } from '../platform/testing';
import { getStartupFile, resetStartupFileForTests } from './startupFile';

let bridge: FakeBridge;

beforeEach(() => {
  resetStartupFileForTests();
  bridge = installFakeBridge(() => 'reply');
});

afterEach(() => bridge.uninstall());

describe('getStartupFile', () => {
  it('asks the back end once and shares the answer', async () => {
    bridge.invoke.mockResolvedValue('/docs/a.md');
    const first = getStartupFile();
    const second = getStartupFile();
    expect(second).toBe(first);
    await expect(first).resolves.toBe('/docs/a.md');
    await expect(getStartupFile()).resolves.toBe('/docs/a.md');
    expect(bridge.invoke).toHaveBeenCalledTimes(1);
    expect(bridge.invoke).toHaveBeenCalledWith('get_startup_file', {});
  });

  it('stays rejected after a failure', async () => {
    bridge.invoke.mockRejectedValue('state poisoned');
    const first = await getStartupFile().catch((e: unknown) => e);
    expect(isCommandError(first) && first.error).toBe('state poisoned');
    await expect(getStartupFile()).rejects.toBe(first);
    expect(bridge.invoke).toHaveBeenCalledTimes(1);
  });
});
