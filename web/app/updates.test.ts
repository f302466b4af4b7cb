// @vitest-environment jsdom
import { act, cleanup, renderHook } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { shellFeatures } from '../base';
import type { PendingUpdate, UpdateDownloadEvent } from '../platform';
import type { UpdateState } from '../shell';
import {
  checkIntervalMs,
  checkTimeoutMs,
  createUpdateFlow,
  firstCheckDelayMs,
  useUpdates,
  type UpdateServices,
} from './updates';

afterEach(() => vi.restoreAllMocks());

interface Deferred<T> {
  promise: Promise<T>;
  resolve(value: T): void;
  reject(error: unknown): void;
}

function deferred<T>(): Deferred<T> {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((yes, no) => {
    resolve = yes;
    reject = no;
  });
  return { promise, resolve, reject };
}

/** A fake updater whose download replays `events` and then settles with `outcome`. */
function fakeUpdate(
  version: string,
  events: UpdateDownloadEvent[] = [],
  outcome: () => Promise<void> = () => Promise.resolve(),
): PendingUpdate & { downloads: number } {
  const update = {
    version,
    currentVersion: '0.2.22',
    notes: '',
    date: '',
    downloads: 0,
    async downloadAndInstall(onEvent: (event: UpdateDownloadEvent) => void) {
      update.downloads += 1;
      for (const event of events) onEvent(event);
      await outcome();
    },
  };
  return update;
}

function setup(overrides: Partial<UpdateServices> = {}) {
  const states: (UpdateState | null)[] = [];
  const messages: [string, string][] = [];
  const toasts: [string, string][] = [];
  const services: UpdateServices = {
    supportsInAppUpdate: vi.fn(async () => true),
    check: vi.fn(async () => null),
    scheduleChecks: vi.fn(async () => undefined),
    onUpdateFound: vi.fn(async () => () => undefined),
    saveAllBeforeRestart: vi.fn(async () => true),
    restart: vi.fn(async () => undefined),
    ...overrides,
  };
  const flow = createUpdateFlow(services, {
    locale: () => 'en',
    setState: (state) => states.push(state),
    showMessage: (text, kind) => messages.push([text, kind]),
    toast: (text, kind) => toasts.push([text, kind]),
  });
  return { flow, services, states, messages, toasts, last: () => states[states.length - 1] };
}

const available = (version: string) => ({
  phase: 'available',
  version,
  percent: 0,
  downloaded: 0,
  total: 0,
});

describe('checkForUpdates', () => {
  it.each([
    {
      name: 'manual, no update',
      manual: true,
      check: async () => null,
      states: [{ phase: 'checking', percent: 0, downloaded: 0, total: 0 }, null],
      messages: [['Vorlane is up to date', 'success']],
    },
    {
      name: 'automatic, no update',
      manual: false,
      check: async () => null,
      states: [null],
      messages: [],
    },
    {
      name: 'manual, update found',
      manual: true,
      check: async () => fakeUpdate('0.2.23'),
      states: [{ phase: 'checking', percent: 0, downloaded: 0, total: 0 }, available('0.2.23')],
      messages: [
        ['Version v0.2.23 is ready. Use the update button at the top to install it', 'info'],
      ],
    },
    {
      name: 'automatic, update found',
      manual: false,
      check: async () => fakeUpdate('0.2.23'),
      states: [available('0.2.23')],
      messages: [],
    },
    {
      name: 'manual, failure',
      manual: true,
      check: async () => {
        throw 'the update request failed: Operation timed out';
      },
      states: [{ phase: 'checking', percent: 0, downloaded: 0, total: 0 }, null],
      messages: [['the update request failed: Operation timed out', 'error']],
    },
  ])('$name', async ({ manual, check, states, messages }) => {
    const t = setup({ check: vi.fn(check) });
    await t.flow.checkForUpdates(manual);
    expect(t.states).toEqual(states);
    expect(t.messages).toEqual(messages);
    expect(t.services.check).toHaveBeenCalledWith(checkTimeoutMs);
  });

  it('an automatic failure is only logged', async () => {
    const log = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const t = setup({ check: vi.fn(async () => Promise.reject(new Error('offline'))) });
    await t.flow.checkForUpdates(false);
    expect(t.messages).toEqual([]);
    expect(t.states).toEqual([null]);
    expect(log).toHaveBeenCalledWith('Automatic update check failed', expect.any(Error));
  });

  it('an installation that cannot update itself never asks the server', async () => {
    const t = setup({ supportsInAppUpdate: vi.fn(async () => false) });
    await t.flow.checkForUpdates(false);
    await t.flow.checkForUpdates(true);
    expect(t.services.check).not.toHaveBeenCalled();
    expect(t.states).toEqual([null, null]);
    expect(t.messages).toEqual([
      [
        'Update DEB and RPM installs with your package manager. In-app updates support Linux AppImage',
        'info',
      ],
    ]);
  });

  it('a pending update is shown again without a new request', async () => {
    const t = setup({ check: vi.fn(async () => fakeUpdate('0.2.23')) });
    await t.flow.checkForUpdates(false);
    await t.flow.checkForUpdates(true);
    await t.flow.checkForUpdates(false);
    expect(t.services.check).toHaveBeenCalledTimes(1);
    expect(t.states).toEqual([available('0.2.23'), available('0.2.23'), available('0.2.23')]);
    expect(t.messages).toEqual([
      ['Version v0.2.23 is ready. Use the update button at the top to install it', 'info'],
    ]);
  });

  it('a check while another runs says so when manual and is skipped when automatic', async () => {
    const answer = deferred<PendingUpdate | null>();
    const t = setup({ check: vi.fn(() => answer.promise) });
    const first = t.flow.checkForUpdates(false);
    await t.flow.checkForUpdates(false);
    await t.flow.checkForUpdates(true);
    expect(t.messages).toEqual([['An update is already in progress', 'info']]);
    answer.resolve(null);
    await first;
    await Promise.resolve();
    expect(t.services.check).toHaveBeenCalledTimes(1);
  });
});

describe('installUpdate', () => {
  async function withPending(
    update: PendingUpdate,
    overrides: Partial<UpdateServices> = {},
  ): Promise<ReturnType<typeof setup>> {
    const t = setup({ check: vi.fn(async () => update), ...overrides });
    await t.flow.checkForUpdates(false);
    t.states.length = 0;
    return t;
  }

  it('downloads with progress, installs, saves again and restarts', async () => {
    const update = fakeUpdate('0.2.23', [
      { event: 'Started', data: { contentLength: 1000 } },
      { event: 'Progress', data: { chunkLength: 250 } },
      { event: 'Progress', data: { chunkLength: 500 } },
      { event: 'Progress', data: { chunkLength: 250 } },
      { event: 'Finished' },
    ]);
    const t = await withPending(update);
    await t.flow.installUpdate();
    const downloading = { phase: 'downloading', version: '0.2.23' };
    expect(t.states).toEqual([
      { ...downloading, percent: 0, downloaded: 0, total: 0 },
      { ...downloading, percent: 0, downloaded: 0, total: 1000 },
      { ...downloading, percent: 25, downloaded: 250, total: 1000 },
      { ...downloading, percent: 75, downloaded: 750, total: 1000 },
      { ...downloading, percent: 100, downloaded: 1000, total: 1000 },
      { phase: 'installing', version: '0.2.23', percent: 100, downloaded: 1000, total: 1000 },
      { phase: 'installing', version: '0.2.23', percent: 100, downloaded: 1000, total: 1000 },
    ]);
    expect(t.toasts).toEqual([['Update installed. Restarting…', 'success']]);
    expect(t.services.saveAllBeforeRestart).toHaveBeenCalledTimes(2);
    expect(t.services.restart).toHaveBeenCalledTimes(1);
  });

  it('an unannounced size keeps the percentage at 0 while bytes are counted', async () => {
    const update = fakeUpdate('0.2.23', [
      { event: 'Started', data: { contentLength: null } },
      { event: 'Progress', data: { chunkLength: 4096 } },
    ]);
    const t = await withPending(update);
    await t.flow.installUpdate();
    expect(t.states[2]).toEqual({
      phase: 'downloading',
      version: '0.2.23',
      percent: 0,
      downloaded: 4096,
      total: 0,
    });
  });

  it.each([
    {
      name: 'a refused first save stops before downloading, still available',
      saves: [false],
      fails: false,
      states: [],
      toasts: [],
      downloads: 0,
      restarts: 0,
    },
    {
      name: 'a failed download goes back to available with an error toast',
      saves: [true],
      fails: true,
      states: ['downloading', 'available'],
      toasts: [['the update package does not match its signature', 'error']],
      downloads: 1,
      restarts: 0,
    },
    {
      name: 'a refused second save ends without restarting',
      saves: [true, false],
      fails: false,
      states: ['downloading', 'installing', null],
      toasts: [['Update installed. Restarting…', 'success']],
      downloads: 1,
      restarts: 0,
    },
  ])('$name', async ({ saves, fails, states, toasts, downloads, restarts }) => {
    const update = fakeUpdate('0.2.23', [], () =>
      fails ? Promise.reject('the update package does not match its signature') : Promise.resolve(),
    );
    const answers = [...saves];
    const t = await withPending(update, {
      saveAllBeforeRestart: vi.fn(async () => answers.shift() ?? true),
    });
    await t.flow.installUpdate();
    expect(t.states.map((s) => s?.phase ?? null)).toEqual(states);
    if (fails) expect(t.last()).toEqual(available('0.2.23'));
    expect(t.toasts).toEqual(toasts);
    expect(update.downloads).toBe(downloads);
    expect(t.services.restart).toHaveBeenCalledTimes(restarts);
  });

  it('a failed restart after the install leaves no control and is shown', async () => {
    const t = await withPending(fakeUpdate('0.2.23'), {
      restart: vi.fn(async () => Promise.reject('the program could not be started again')),
    });
    await t.flow.installUpdate();
    expect(t.last()).toBeNull();
    expect(t.toasts[t.toasts.length - 1]).toEqual([
      'the program could not be started again',
      'error',
    ]);
    // The update is no longer pending: a new check asks the server again.
    await t.flow.checkForUpdates(false);
    expect(t.services.check).toHaveBeenCalledTimes(2);
  });

  it('a second click while installing only says so', async () => {
    const finish = deferred<void>();
    const update = fakeUpdate('0.2.23', [], () => finish.promise);
    const t = await withPending(update);
    const first = t.flow.installUpdate();
    await Promise.resolve();
    await t.flow.installUpdate();
    expect(t.toasts).toEqual([['An update is already in progress', 'info']]);
    finish.resolve();
    await first;
    expect(update.downloads).toBe(1);
  });

  it('installs the update an automatic check in the shell found, without asking again', async () => {
    const t = setup();
    const update = fakeUpdate('0.2.23', [{ event: 'Finished' }]);
    t.flow.updateFound(update);
    expect(t.last()).toEqual(available('0.2.23'));
    await t.flow.installUpdate();
    expect(update.downloads).toBe(1);
    expect(t.services.check).not.toHaveBeenCalled();
    expect(t.services.restart).toHaveBeenCalledTimes(1);
  });

  it('an update found while one installs changes nothing', async () => {
    const finish = deferred<void>();
    const t = setup();
    const update = fakeUpdate('0.2.23', [], () => finish.promise);
    t.flow.updateFound(update);
    const installing = t.flow.installUpdate();
    await vi.waitFor(() => expect(update.downloads).toBe(1));
    const statesBefore = t.states.length;
    const later = fakeUpdate('0.2.24');
    t.flow.updateFound(later);
    expect(t.states.length).toBe(statesBefore);
    finish.resolve();
    await installing;
    expect(t.last()).toMatchObject({ phase: 'installing', version: '0.2.23' });
    expect(later.downloads).toBe(0);
  });

  it('without a pending update it runs a manual check instead', async () => {
    const t = setup();
    await t.flow.installUpdate();
    expect(t.services.check).toHaveBeenCalledTimes(1);
    expect(t.messages).toEqual([['Vorlane is up to date', 'success']]);
    expect(t.services.saveAllBeforeRestart).not.toHaveBeenCalled();
  });
});

describe('useUpdates schedule', () => {
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
  });

  function mount(locale: 'en' | 'zh', overrides: Partial<UpdateServices> = {}) {
    // What the shell's automatic checks would report.
    let found: (update: PendingUpdate) => void = () => undefined;
    const unlisten = vi.fn();
    const services: UpdateServices = {
      supportsInAppUpdate: vi.fn(async () => true),
      check: vi.fn(async () => null),
      scheduleChecks: vi.fn(async () => undefined),
      onUpdateFound: vi.fn(async (handler: (update: PendingUpdate) => void) => {
        found = handler;
        return unlisten;
      }),
      saveAllBeforeRestart: vi.fn(async () => true),
      restart: vi.fn(async () => undefined),
      ...overrides,
    };
    const show = vi.fn();
    const renders = { count: 0 };
    // The App's other state, which changes now and then.
    let setOther: (value: number) => void = () => undefined;
    const hook = renderHook(
      ({ l }) => {
        renders.count += 1;
        setOther = useState(0)[1];
        return useUpdates(l, show, services);
      },
      { initialProps: { l: locale } },
    );
    const otherStateChanges = () => act(() => setOther(renders.count));
    const shellFinds = (update: PendingUpdate) => act(() => found(update));
    return { services, show, hook, renders, otherStateChanges, shellFinds, unlisten };
  }

  async function advance(ms: number) {
    await act(async () => {
      await vi.advanceTimersByTimeAsync(ms);
    });
  }

  it('has the shell check 8 s after mount, then every 6 hours, and runs no check itself', async () => {
    vi.useFakeTimers();
    const { services, show } = mount('en');
    expect(services.scheduleChecks).toHaveBeenCalledTimes(1);
    expect(services.scheduleChecks).toHaveBeenCalledWith(
      firstCheckDelayMs,
      checkIntervalMs,
      checkTimeoutMs,
    );
    await advance(checkIntervalMs * 2);
    expect(services.check).not.toHaveBeenCalled();
    expect(services.supportsInAppUpdate).not.toHaveBeenCalled();
    expect(services.scheduleChecks).toHaveBeenCalledTimes(1);
    expect(show).not.toHaveBeenCalled();
  });

  // The hook lives in the App: each render of it renders the whole App.
  it('an update the shell found is shown once; finding it again renders nothing', async () => {
    const { hook, renders, otherStateChanges, shellFinds, show } = mount('en');
    await vi.waitFor(() => expect(renders.count).toBeGreaterThan(0));
    await act(async () => undefined);
    otherStateChanges();
    const before = renders.count;
    shellFinds(fakeUpdate('0.2.23'));
    expect(hook.result.current.updateState).toEqual(available('0.2.23'));
    expect(renders.count).toBe(before + 1);
    shellFinds(fakeUpdate('0.2.23'));
    expect(renders.count).toBe(before + 1);
    expect(show).not.toHaveBeenCalled();
  });

  it('a language change sets the schedule again; after its time, without a first check', async () => {
    vi.useFakeTimers();
    const { services, hook } = mount('en');
    await advance(firstCheckDelayMs - 1000);
    // Before the first check's time it waits the whole delay again, as a
    // timer set again would.
    hook.rerender({ l: 'zh' });
    expect(services.scheduleChecks).toHaveBeenLastCalledWith(
      firstCheckDelayMs,
      checkIntervalMs,
      checkTimeoutMs,
    );
    await advance(firstCheckDelayMs);
    hook.rerender({ l: 'en' });
    expect(services.scheduleChecks).toHaveBeenLastCalledWith(null, checkIntervalMs, checkTimeoutMs);
    // Each change first ended the schedule it replaces.
    expect(
      vi.mocked(services.scheduleChecks).mock.calls.filter(([first]) => first === null),
    ).toEqual([
      [null, null, checkTimeoutMs],
      [null, null, checkTimeoutMs],
      [null, checkIntervalMs, checkTimeoutMs],
    ]);
  });

  it('leaving ends the schedule and stops hearing the shell', async () => {
    const { services, hook, unlisten } = mount('en');
    await act(async () => undefined);
    hook.unmount();
    expect(services.scheduleChecks).toHaveBeenLastCalledWith(null, null, checkTimeoutMs);
    expect(unlisten).toHaveBeenCalledTimes(1);
  });

  it('the Help menu runs a manual check that reports its outcome', async () => {
    const { services, show } = mount('en');
    await act(async () => {
      shellFeatures.checkUpdates();
      await Promise.resolve();
    });
    await vi.waitFor(() => expect(show).toHaveBeenCalledWith('Vorlane is up to date', 'success'));
    expect(services.check).toHaveBeenCalledWith(checkTimeoutMs);
  });
});
