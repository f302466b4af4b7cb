// @vitest-environment jsdom
import { act } from '@testing-library/react';
import type { Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  bootstrap as runBootstrap,
  bootstrapMarks,
  isVisualPreviewPage,
  type EntryModules,
} from './bootstrap';
import { applyLoadedSettings, renderApp } from './application';
import { resetSettingsForTests, settingsSnapshot } from '../base/settings';
import { installFakeBridge, type FakeBridge } from '../platform/testing';

let bridge: FakeBridge | null = null;
const roots: Root[] = [];

/** Runs the bootstrap and keeps the root it renders, so the test can unmount it. */
async function bootstrap(modules: EntryModules): Promise<void> {
  const root = await runBootstrap(modules);
  if (root) roots.push(root);
}

function fakeModules(seen: string[]): EntryModules {
  return {
    loadApp: vi.fn(async () => {
      seen.push('app-loaded');
      return {
        applyLoadedSettings,
        renderApp,
        App: () => {
          const root = document.documentElement;
          seen.push(
            `render lang=${root.lang} theme=${root.dataset.theme} md=${root.dataset.mdTheme} ` +
              `font=${root.style.getPropertyValue('--editor-font-size')}`,
          );
          return null;
        },
      };
    }),
    loadVisualPreview: vi.fn(async () => ({
      bootstrapVisualPreview: () => {
        seen.push('viewer');
      },
    })),
  };
}

function setSearch(search: string) {
  window.history.replaceState(null, '', `/index.html${search}`);
}

beforeEach(() => {
  resetSettingsForTests();
  localStorage.clear();
  document.body.innerHTML = '<div id="root"></div>';
  const root = document.documentElement;
  root.removeAttribute('data-theme');
  root.removeAttribute('data-md-theme');
  root.removeAttribute('style');
  root.lang = 'zh-CN';
  setSearch('');
});

afterEach(() => {
  // A root left mounted would commit after the test environment is gone.
  act(() => {
    for (const root of roots.splice(0)) root.unmount();
  });
  bridge?.uninstall();
  bridge = null;
});

describe('isVisualPreviewPage', () => {
  it.each([
    ['?visual-preview=1', true],
    ['?window-label=x&visual-preview=1', true],
    ['?visual-preview=0', false],
    ['?visual-preview=true', false],
    ['?visual-preview=', false],
    ['', false],
  ])('%j is a viewer page: %s', (search, expected) => {
    expect(isVisualPreviewPage(search)).toBe(expected);
  });
});

describe('bootstrap', () => {
  it('applies the loaded language, themes and editor variables before the first render', async () => {
    bridge = installFakeBridge((command) =>
      command === 'load_app_settings'
        ? {
            locale: 'en',
            appearance: { colorTheme: 'dark', markdownTheme: 'paper' },
            preferences: { fontSize: '18' },
          }
        : null,
    );
    const seen: string[] = [];
    const themeEvents = vi.fn();
    window.addEventListener('parvex-visual-theme-changed', themeEvents);
    await bootstrap(fakeModules(seen));
    await vi.waitFor(() => expect(seen.length).toBeGreaterThan(1));
    window.removeEventListener('parvex-visual-theme-changed', themeEvents);

    // Strict mode may render twice; every render already sees the settings.
    expect(new Set(seen.slice(1))).toEqual(new Set(['render lang=en theme=dark md=vue font=18px']));
    expect(document.documentElement.classList.contains('platform-linux')).toBe(true);
    expect(localStorage.getItem('vorlane.bootstrapTheme')).toBe('dark');
    expect(themeEvents).toHaveBeenCalledTimes(1);
    // The stored theme id is not rewritten by reading it.
    expect(settingsSnapshot().appearance).toEqual({ colorTheme: 'dark', markdownTheme: 'paper' });
  });

  it('stores the language on a first start with no settings file', async () => {
    bridge = installFakeBridge((command) => (command === 'load_app_settings' ? {} : null));
    await bootstrap(fakeModules([]));
    const saves = bridge.invoke.mock.calls.filter(([c]) => c === 'save_app_settings');
    expect(saves).toEqual([['save_app_settings', { settings: { locale: 'zh' } }]]);
    expect(document.documentElement.lang).toBe('zh-CN');
  });

  it('paints the remembered colour and Markdown themes before any setting is loaded', async () => {
    localStorage.setItem('vorlane.bootstrapTheme', 'dark');
    localStorage.setItem('vorlane.bootstrapMarkdownTheme', 'nord');
    let themesWhileLoading: (string | undefined)[] = [];
    bridge = installFakeBridge((command) => {
      const root = document.documentElement;
      if (command === 'load_app_settings')
        themesWhileLoading = [root.dataset.theme, root.dataset.mdTheme];
      return { appearance: { colorTheme: 'light', markdownTheme: 'sepia' } };
    });
    await bootstrap(fakeModules([]));
    expect(themesWhileLoading).toEqual(['dark', 'nord']);
    expect(document.documentElement.dataset.theme).toBe('light');
    expect(document.documentElement.dataset.mdTheme).toBe('sepia');
    expect(localStorage.getItem('vorlane.bootstrapMarkdownTheme')).toBe('sepia');
  });

  it('starts only the viewer on a viewer page, without settings or the application', async () => {
    setSearch('?visual-preview=1');
    // The viewer keeps the base palette: the Markdown theme's copy is the main window's.
    localStorage.setItem('vorlane.bootstrapMarkdownTheme', 'nord');
    bridge = installFakeBridge(() => ({}));
    const seen: string[] = [];
    const modules = fakeModules(seen);
    await bootstrap(modules);
    expect(seen).toEqual(['viewer']);
    expect(document.documentElement.dataset.mdTheme).toBeUndefined();
    expect(modules.loadApp).not.toHaveBeenCalled();
    expect(bridge.invoke).not.toHaveBeenCalled();
  });

  it('cancels the web view context menu everywhere', async () => {
    await bootstrap(fakeModules([]));
    const event = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
    document.getElementById('root')!.dispatchEvent(event);
    expect(event.defaultPrevented).toBe(true);
  });

  it("marks the start-up shell's frame before the application arrives, then the App's", async () => {
    bridge = installFakeBridge(() => ({}));
    performance.clearMarks();
    performance.clearMeasures();
    const frames: FrameRequestCallback[] = [];
    vi.stubGlobal('requestAnimationFrame', (callback: FrameRequestCallback) =>
      frames.push(callback),
    );
    const runFrames = () => frames.splice(0).forEach((callback) => callback(performance.now()));
    const marked = () =>
      Object.values(bootstrapMarks).filter((name) => performance.getEntriesByName(name).length);
    document.getElementById('root')!.innerHTML = '<div class="startup-shell"></div>';
    let arrive: () => void = () => {};
    const modules = fakeModules([]);
    const load = modules.loadApp;
    modules.loadApp = () => new Promise((resolve) => (arrive = () => resolve(load())));
    try {
      const started = bootstrap(modules);
      runFrames();
      expect(marked()).toEqual([bootstrapMarks.start, bootstrapMarks.firstFrame]);
      expect(document.querySelector('.startup-shell')).not.toBeNull();

      arrive();
      await started;
      expect(marked()).toEqual([
        bootstrapMarks.start,
        bootstrapMarks.settingsReady,
        bootstrapMarks.firstFrame,
      ]);
      // The App's frame is asked for once its render is in the page.
      expect(frames).toHaveLength(0);
      await vi.waitFor(() => expect(frames).toHaveLength(1));
      expect(document.querySelector('.startup-shell')).toBeNull();
      runFrames();
      expect(marked()).toEqual(Object.values(bootstrapMarks));
      expect(performance.getEntriesByName(bootstrapMarks.firstFrame)).toHaveLength(1);
    } finally {
      vi.unstubAllGlobals();
    }
  });

  it('leaves a failed application load to the caller and keeps the start-up shell', async () => {
    document.getElementById('root')!.innerHTML = '<div class="startup-shell"></div>';
    const modules = fakeModules([]);
    modules.loadApp = () => Promise.reject(new Error('chunk failed'));
    await expect(bootstrap(modules)).rejects.toThrow('chunk failed');
    expect(document.querySelector('.startup-shell')).not.toBeNull();
  });
});
