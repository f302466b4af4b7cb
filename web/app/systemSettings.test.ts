import { describe, expect, it, vi } from 'vitest';
import {
  configureMarkdownDefault,
  refreshLaunchAtLogin,
  setLaunchAtLogin,
  type SystemServices,
} from './systemSettings';

function setup(overrides: Partial<SystemServices> = {}) {
  let enabled = false;
  let busy = false;
  const values: (boolean | null)[] = [];
  const busyChanges: boolean[] = [];
  const toasts: [string, string][] = [];
  const services: SystemServices = {
    setAutostart: vi.fn(async (on: boolean) => {
      enabled = on;
    }),
    isAutostartEnabled: vi.fn(async () => enabled),
    configureMarkdownDefaultApp: vi.fn(async () => 'configured'),
    ...overrides,
  };
  const host = {
    locale: () => 'en' as const,
    isBusy: () => busy,
    setBusy: (on: boolean) => {
      busy = on;
      busyChanges.push(on);
    },
    setLaunchAtLogin: (value: boolean | null) => values.push(value),
    show: (text: string, kind: string) => toasts.push([text, kind]),
  };
  return { services, host, values, busyChanges, toasts, setBusy: (on: boolean) => (busy = on) };
}

describe('start at login', () => {
  it('opening the dialog asks again: unknown first, then the answer', async () => {
    const t = setup();
    await refreshLaunchAtLogin(t.services, t.host);
    expect(t.values).toEqual([null, false]);
  });

  it('a failed question stays unknown and is shown', async () => {
    const t = setup({ isAutostartEnabled: vi.fn(async () => Promise.reject('Permission denied')) });
    await refreshLaunchAtLogin(t.services, t.host);
    expect(t.values).toEqual([null]);
    expect(t.toasts).toEqual([['Permission denied', 'error']]);
  });

  it.each([
    [true, 'Launch at login is on'],
    [false, 'Launch at login is off'],
  ])('switching to %s takes the system answer and says so', async (on, message) => {
    const t = setup();
    await setLaunchAtLogin(on, t.services, t.host);
    expect(t.services.setAutostart).toHaveBeenCalledWith(on);
    expect(t.values).toEqual([on]);
    expect(t.toasts).toEqual([[message, 'success']]);
    expect(t.busyChanges).toEqual([true, false]);
  });

  it('a failure is shown and the busy flag cleared', async () => {
    const t = setup({ setAutostart: vi.fn(async () => Promise.reject('No space left on device')) });
    await setLaunchAtLogin(true, t.services, t.host);
    expect(t.toasts).toEqual([['No space left on device', 'error']]);
    expect(t.busyChanges).toEqual([true, false]);
  });
});

describe('default Markdown app', () => {
  it.each([
    ['configured', 'Vorlane is now the default app for Markdown files'],
    ['opened-settings', 'System default-app settings opened. Choose Vorlane there'],
  ])('the answer %s shows its toast', async (answer, message) => {
    const t = setup({ configureMarkdownDefaultApp: vi.fn(async () => answer) });
    await configureMarkdownDefault(t.services, t.host);
    expect(t.toasts).toEqual([[message, 'success']]);
    expect(t.busyChanges).toEqual([true, false]);
  });

  it('a failure is an error toast', async () => {
    const t = setup({
      configureMarkdownDefaultApp: vi.fn(async () =>
        Promise.reject('the desktop entry cannot be loaded'),
      ),
    });
    await configureMarkdownDefault(t.services, t.host);
    expect(t.toasts).toEqual([['the desktop entry cannot be loaded', 'error']]);
    expect(t.busyChanges).toEqual([true, false]);
  });
});

describe('the shared busy flag', () => {
  it('while either action runs, both do nothing', async () => {
    const t = setup();
    t.setBusy(true);
    await setLaunchAtLogin(true, t.services, t.host);
    await configureMarkdownDefault(t.services, t.host);
    expect(t.services.setAutostart).not.toHaveBeenCalled();
    expect(t.services.configureMarkdownDefaultApp).not.toHaveBeenCalled();
    expect(t.toasts).toEqual([]);
  });
});
