import { describe, expect, it, vi } from 'vitest';
import { createDeferred } from './deferred';
import {
  createStartupState,
  runStartupSequence,
  tearDownStartup,
  type StartupServices,
} from './startupSequence';

interface Stage {
  services: StartupServices;
  openFile: (path: string) => void;
  loads: [string, object][];
  navigation: { seq: number };
  backup: { flush: ReturnType<typeof vi.fn>; stop: ReturnType<typeof vi.fn> };
}

function stage(overrides: Partial<StartupServices> = {}): Stage {
  let handler: (path: string) => void = () => undefined;
  const loads: [string, object][] = [];
  const navigation = { seq: 0 };
  const backup = { flush: vi.fn(async () => undefined), stop: vi.fn() };
  const services: StartupServices = {
    subscribeOpenFile: async (h) => {
      handler = h;
      return vi.fn();
    },
    getStartupFile: async () => null,
    loadFile: async (path, options) => {
      loads.push([path, options]);
      navigation.seq += 1;
      return true;
    },
    restoreLastFile: () => true,
    restoreLastFolder: () => false,
    restoreSession: vi.fn(async () => null),
    startBackup: vi.fn(() => backup),
    checkWorkspaceRoots: vi.fn(() => () => undefined),
    navigationSeq: () => navigation.seq,
    activeTabHasPath: () => false,
    lastFile: () => null,
    showError: vi.fn(),
    ...overrides,
  };
  return { services, openFile: (path) => handler(path), loads, navigation, backup };
}

async function run(s: Stage) {
  const state = createStartupState();
  const done = createDeferred();
  const onEnd = vi.fn();
  await runStartupSequence(s.services, state, done, onEnd);
  return { state, done, onEnd };
}

describe('runStartupSequence', () => {
  it('opens the start-up file, then paths handed over before the answer, all as external', async () => {
    let answer!: (path: string | null) => void;
    const s = stage({ getStartupFile: () => new Promise((resolve) => (answer = resolve)) });
    const state = createStartupState();
    const done = createDeferred();
    const running = runStartupSequence(s.services, state, done, () => undefined);
    await vi.waitFor(() => expect(answer).toBeDefined());
    s.openFile('/b.md');
    s.openFile('/c.md');
    expect(s.loads).toEqual([]);
    answer('/a.md');
    await running;
    expect(s.loads).toEqual([
      ['/a.md', { external: true }],
      ['/b.md', { external: true }],
      ['/c.md', { external: true }],
    ]);
    expect(vi.mocked(s.services.restoreSession).mock.calls[0][0]).toBe('/c.md');
    s.openFile('/d.md');
    expect(s.loads[3]).toEqual(['/d.md', { external: true }]);
  });

  it('opens the last file (not as external) when nothing else was opened or restored', async () => {
    const s = stage({ lastFile: () => '/last.md' });
    const { done, onEnd, state } = await run(s);
    expect(s.loads).toEqual([['/last.md', { restore: true }]]);
    expect(done.settled()).toBe(true);
    expect(onEnd).toHaveBeenCalled();
    expect(state.backup).toBe(s.backup);
  });

  it.each([
    ['a start-up file was opened', { getStartupFile: async () => '/a.md' }],
    ['a snapshot was restored', { restoreSession: async () => ({ deferredTabs: [] }) }],
    ['the active tab has a path', { activeTabHasPath: () => true }],
    ['restoring the last file is off', { restoreLastFile: () => false }],
  ] as [string, Partial<StartupServices>][])('skips the last file when %s', async (_name, over) => {
    const s = stage({ lastFile: () => '/last.md', ...over });
    await run(s);
    expect(s.loads.some(([path]) => path === '/last.md')).toBe(false);
  });

  it('skips the last file when the person opened something during the restore', async () => {
    const s = stage({ lastFile: () => '/last.md' });
    s.services.restoreSession = async () => {
      s.navigation.seq += 1;
      return null;
    };
    await run(s);
    expect(s.loads).toEqual([]);
  });

  it('with restoring off loads no snapshot but still starts the backup', async () => {
    const s = stage({ restoreLastFile: () => false });
    const { state } = await run(s);
    expect(s.services.restoreSession).not.toHaveBeenCalled();
    expect(s.services.startBackup).toHaveBeenCalledWith([]);
    expect(state.backup).not.toBeNull();
  });

  it('hands the restore its deferred entries to the backup and tells the restore when nothing changed', async () => {
    const deferred = [{ path: '/gone.md' }];
    let unchanged: (() => boolean) | null = null;
    const s = stage({
      restoreSession: async (_path, _torn, test) => {
        unchanged = test;
        return { deferredTabs: deferred };
      },
    });
    await run(s);
    expect(s.services.startBackup).toHaveBeenCalledWith(deferred);
    expect(unchanged!()).toBe(true);
    s.navigation.seq += 1;
    expect(unchanged!()).toBe(false);
  });

  it('schedules the workspace-root check only when restoring folders is on', async () => {
    const off = stage();
    await run(off);
    expect(off.services.checkWorkspaceRoots).not.toHaveBeenCalled();
    const on = stage({ restoreLastFolder: () => true });
    await run(on);
    expect(on.services.checkWorkspaceRoots).toHaveBeenCalledTimes(1);
  });

  it('shows a failed start-up query and ends without a backup', async () => {
    const failure = new Error('bridge down');
    const s = stage({
      getStartupFile: async () => {
        throw failure;
      },
    });
    const { state, done, onEnd } = await run(s);
    expect(s.services.showError).toHaveBeenCalledWith(failure);
    expect(state.backup).toBeNull();
    expect(done.settled()).toBe(true);
    expect(onEnd).toHaveBeenCalled();
    expect(state.ready).toBe(true);
  });

  it('stops quietly when torn down during the query, and unsubscribes on teardown', async () => {
    let answer!: (path: string | null) => void;
    const unsubscribe = vi.fn();
    const s = stage({
      subscribeOpenFile: async () => unsubscribe,
      getStartupFile: () => new Promise((resolve) => (answer = resolve)),
    });
    const state = createStartupState();
    const done = createDeferred();
    const onEnd = vi.fn();
    const running = runStartupSequence(s.services, state, done, onEnd);
    await vi.waitFor(() => expect(answer).toBeDefined());
    tearDownStartup(state, done);
    expect(unsubscribe).toHaveBeenCalled();
    answer('/a.md');
    await running;
    expect(s.loads).toEqual([]);
    expect(onEnd).not.toHaveBeenCalled();
    expect(s.services.startBackup).not.toHaveBeenCalled();
  });

  it('unsubscribes at once when torn down before the subscription was registered', async () => {
    let register!: () => void;
    const unsubscribe = vi.fn();
    const s = stage({
      subscribeOpenFile: () =>
        new Promise((resolve) => {
          register = () => resolve(unsubscribe);
        }),
    });
    const state = createStartupState();
    const done = createDeferred();
    const running = runStartupSequence(s.services, state, done, () => undefined);
    tearDownStartup(state, done);
    register();
    await running;
    expect(unsubscribe).toHaveBeenCalled();
  });
});
