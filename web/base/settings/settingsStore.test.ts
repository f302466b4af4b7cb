// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  flushSettings,
  getSetting,
  legacyMigrationKeys,
  loadSettings,
  removeSetting,
  resetSettingsForTests,
  setSetting,
  settingsSnapshot,
} from './index';
import { installFakeBridge, type FakeBridge } from '../../platform/testing';

let bridge: FakeBridge | null = null;

function savedObjects(fake: FakeBridge): unknown[] {
  return fake.invoke.mock.calls
    .filter(([command]) => command === 'save_app_settings')
    .map(([, args]) => (args as { settings: unknown }).settings);
}

beforeEach(() => {
  resetSettingsForTests();
  localStorage.clear();
});

afterEach(() => {
  bridge?.uninstall();
  bridge = null;
  vi.restoreAllMocks();
});

describe('loadSettings', () => {
  it.each([
    ['an object', { locale: 'en' }, { locale: 'en' }],
    ['an array', ['x'], {}],
    ['text', 'hello', {}],
    ['null', null, {}],
  ])('takes a reply that is %s as %j', async (_name, reply, expected) => {
    bridge = installFakeBridge(() => reply);
    await loadSettings();
    expect(settingsSnapshot()).toEqual(expected);
  });

  it('logs a failed load and keeps the defaults', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    bridge = installFakeBridge((command) => {
      if (command === 'load_app_settings') throw '设置文件格式错误: expected value at line 1';
      return null;
    });
    await loadSettings();
    expect(settingsSnapshot()).toEqual({});
    expect(error).toHaveBeenCalledWith('读取设置失败，将使用默认设置', expect.anything());
  });

  it('runs once even when called concurrently', async () => {
    bridge = installFakeBridge(() => ({}));
    await Promise.all([loadSettings(), loadSettings()]);
    await loadSettings();
    const loads = bridge.invoke.mock.calls.filter(([c]) => c === 'load_app_settings');
    expect(loads).toHaveLength(1);
  });

  it('drops the retired recovery snapshot and saves once', async () => {
    bridge = installFakeBridge((command) =>
      command === 'load_app_settings' ? { recovery: { snapshot: '{}' }, locale: 'zh' } : null,
    );
    await loadSettings();
    await flushSettings();
    expect(savedObjects(bridge)).toEqual([{ recovery: {}, locale: 'zh' }]);
  });

  it('saves nothing when neither the file nor local storage changes anything', async () => {
    bridge = installFakeBridge(() => ({ locale: 'en' }));
    await loadSettings();
    await flushSettings();
    expect(savedObjects(bridge)).toEqual([]);
  });
});

describe('legacy migration', () => {
  it('has the 37 keys in their order', () => {
    expect(legacyMigrationKeys).toHaveLength(37);
    expect(legacyMigrationKeys[0]).toBe('vorlane.locale');
    expect(legacyMigrationKeys[9]).toBe('parvex.fontSize');
    expect(legacyMigrationKeys[35]).toBe('parvex.metadataAuthor');
    expect(legacyMigrationKeys[36]).toBe('parvex.treeExpansion');
  });

  it('copies unset keys as text, keeps set ones, removes every legacy item and saves once', async () => {
    bridge = installFakeBridge((command) =>
      command === 'load_app_settings'
        ? { appearance: { colorTheme: 'light' }, preferences: { tabSize: null } }
        : null,
    );
    localStorage.setItem('vorlane.locale', 'en');
    localStorage.setItem('parvex.theme', 'dark');
    localStorage.setItem('parvex.fontSize', '18');
    localStorage.setItem('parvex.tabSize', '4');
    localStorage.setItem('parvex.recent', '["/a.md"]');
    localStorage.setItem('parvex.treeExpansion', '{}');
    localStorage.setItem('parvex.sessionRecovery', 'old');
    localStorage.setItem('parvex.shortcuts', '{"save":"Mod+S"}');
    localStorage.setItem('vorlane.bootstrapTheme', 'dark');

    await loadSettings();
    await flushSettings();

    const expected = {
      locale: 'en',
      appearance: { colorTheme: 'light' },
      preferences: { tabSize: null, fontSize: '18' },
      workspace: { recentFiles: '["/a.md"]', treeExpansion: '{}' },
    };
    expect(settingsSnapshot()).toEqual(expected);
    expect(savedObjects(bridge)).toEqual([expected]);
    const left = Object.keys({ ...localStorage }).sort();
    expect(left).toEqual(['parvex.shortcuts', 'vorlane.bootstrapTheme']);
  });

  it('migrates outside the shell too, without writing anything', async () => {
    localStorage.setItem('parvex.lineNumbers', 'on');
    await loadSettings();
    expect(getSetting('parvex.lineNumbers')).toBe('on');
    expect(localStorage.getItem('parvex.lineNumbers')).toBeNull();
  });
});

describe('write policy', () => {
  it('saves the first change at once and the changes made meanwhile together, last state last', async () => {
    bridge = installFakeBridge(() => null);
    setSetting('parvex.fontSize', '16');
    setSetting('parvex.theme', 'dark');
    removeSetting('parvex.fontSize');
    await flushSettings();
    expect(savedObjects(bridge)).toEqual([
      { preferences: { fontSize: '16' } },
      { preferences: {}, appearance: { colorTheme: 'dark' } },
    ]);
    setSetting('parvex.tabSize', '4');
    await flushSettings();
    expect(savedObjects(bridge).at(-1)).toEqual({
      preferences: { tabSize: '4' },
      appearance: { colorTheme: 'dark' },
    });
  });

  it('a burst of changes behind a running save costs one more save, whatever its length', async () => {
    const pending: Array<() => void> = [];
    bridge = installFakeBridge(
      () => new Promise<null>((resolve) => pending.push(() => resolve(null))),
    );
    const url = 'https://example.org/v1';
    for (let length = 1; length <= url.length; length++) {
      setSetting('parvex.aiBaseUrl', url.slice(0, length));
    }
    await vi.waitFor(() => expect(pending).toHaveLength(1));
    pending[0]();
    await vi.waitFor(() => expect(pending).toHaveLength(2));
    pending[1]();
    await flushSettings();
    const saved = savedObjects(bridge);
    expect(saved).toHaveLength(2);
    expect(saved[1]).toEqual({ preferences: { aiBaseUrl: 'https://example.org/v1' } });
  });

  it('keeps at most one save in flight and flush waits for all earlier saves', async () => {
    const pending: Array<() => void> = [];
    let inFlight = 0;
    let maxInFlight = 0;
    bridge = installFakeBridge(
      () =>
        new Promise<null>((resolve) => {
          inFlight++;
          maxInFlight = Math.max(maxInFlight, inFlight);
          pending.push(() => {
            inFlight--;
            resolve(null);
          });
        }),
    );
    setSetting('a.b', '1');
    setSetting('a.b', '2');
    let flushed = false;
    const flush = flushSettings().then(() => (flushed = true));
    await vi.waitFor(() => expect(pending).toHaveLength(1));
    pending[0]();
    await vi.waitFor(() => expect(pending).toHaveLength(2));
    expect(flushed).toBe(false);
    pending[1]();
    await flush;
    expect(maxInFlight).toBe(1);
  });

  it('logs a failed save, keeps the change and goes on with the next save', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    let calls = 0;
    bridge = installFakeBridge(() => {
      calls++;
      if (calls === 1) throw 'disk full (os error 28)';
      return null;
    });
    setSetting('parvex.fontSize', '16');
    setSetting('parvex.tabSize', '4');
    await flushSettings();
    expect(error).toHaveBeenCalledWith(
      '保存设置失败',
      expect.objectContaining({ error: 'disk full (os error 28)' }),
    );
    expect(calls).toBe(2);
    expect(getSetting('parvex.fontSize')).toBe('16');
  });

  it('removing a key under a missing parent still saves once', async () => {
    bridge = installFakeBridge(() => null);
    removeSetting('parvex.fontSize');
    await flushSettings();
    expect(savedObjects(bridge)).toEqual([{}]);
  });

  it('works in memory outside the shell', async () => {
    setSetting('parvex.fontSize', '20');
    await flushSettings();
    expect(getSetting('parvex.fontSize')).toBe('20');
  });
});
