// The page's start-up: platform class and remembered colour theme at once,
// then either the diagram/formula viewer or the main application (with the
// remembered Markdown theme), whose code and settings are loaded side by side
// so the first render already has the user's language, themes and editor
// variables.
//
// This module is the page's entry chunk, evaluated before the start-up shell
// can be painted, so it imports only what the first four steps and the
// settings load need. The UI library, the App and everything that applies
// the loaded settings arrive with the application module (application.ts).
import type { ComponentType } from 'react';
import type { Root } from 'react-dom/client';
import { installIdleCallbackShim, applyPlatformClass } from '../base';
import { loadSettings, applyBootstrapMarkdownTheme } from '../base/settings';
import { applyBootstrapTheme } from '../settings/colorTheme';

export const bootstrapMarks = {
  start: 'vorlane:bootstrap-start',
  settingsReady: 'vorlane:settings-ready',
  appRendered: 'vorlane:app-rendered',
  measure: 'vorlane:bootstrap-to-render',
  /**
   * The first frame of the page: in the main window the start-up shell's,
   * in a viewer window the viewer's first drawing. Watched by the shell's
   * start-up probe and the benchmarks.
   */
  firstFrame: 'vorlane:first-frame',
} as const;

/** The main window's application, as the lazily loaded module offers it. */
export interface ApplicationModule {
  App: ComponentType;
  /** Applies everything the loaded settings decide, in start-up order. */
  applyLoadedSettings: () => void;
  /**
   * Renders `App` into `container` in strict mode and calls `onCommitted`
   * once the first render is in the page; the root lives as long as the page.
   */
  renderApp: (container: HTMLElement, App: ComponentType, onCommitted: () => void) => Root;
}

/** How the bootstrap reaches the two page kinds; swapped in tests. */
export interface EntryModules {
  loadApp: () => Promise<ApplicationModule>;
  loadVisualPreview: () => Promise<{ bootstrapVisualPreview: () => void | Promise<void> }>;
}

/** The viewer window opens "index.html?visual-preview=1"; only exactly "1" counts. */
export function isVisualPreviewPage(search: string = window.location.search): boolean {
  return new URLSearchParams(search).get('visual-preview') === '1';
}

function mark(name: string): void {
  if (typeof performance !== 'undefined' && typeof performance.mark === 'function') {
    performance.mark(name);
  }
}

function blockContextMenu(event: Event): void {
  event.preventDefault();
}

let contextMenuBlocked = false;

/**
 * The synchronous first steps: mark, idle callbacks where the web view has
 * none (before the editor's modules load), platform class, remembered colour
 * theme, and no web-view context menu anywhere in the window.
 */
export function startEarly(): void {
  mark(bootstrapMarks.start);
  installIdleCallbackShim();
  applyPlatformClass();
  applyBootstrapTheme();
  if (!contextMenuBlocked) {
    document.addEventListener('contextmenu', blockContextMenu, { capture: true });
    contextMenuBlocked = true;
  }
}

function afterNextFrame(callback: () => void): void {
  if (typeof requestAnimationFrame === 'function') requestAnimationFrame(() => callback());
  else setTimeout(callback, 0);
}

/**
 * Runs the start-up once per page load and resolves with the application's
 * React root (null on a viewer page), which lives as long as the page.
 * Failures to load the application or viewer module are left to reach the
 * console; the start-up shell stays.
 */
export async function bootstrap(modules: EntryModules): Promise<Root | null> {
  startEarly();

  if (isVisualPreviewPage()) {
    const viewer = await modules.loadVisualPreview();
    await viewer.bootstrapVisualPreview();
    afterNextFrame(() => mark(bootstrapMarks.firstFrame));
    return null;
  }

  // The main window's palette is the Markdown theme's (the viewer keeps the
  // base palette), so the start-up shell takes the remembered one too.
  applyBootstrapMarkdownTheme();

  // The start-up shell (plain markup, the remembered themes' colours) is
  // what the first frame shows. The settings are asked for at once (a
  // message to the shell, not a fetch); the application's chunks are fetched
  // only once that frame is on its way: WebKit holds the first paint of a
  // page this empty until its load has finished, and fetches started now
  // would count as part of the load (measured: 20-30 ms later).
  const settings = loadSettings();
  const loadingApp = new Promise<ApplicationModule>((resolve, reject) =>
    afterNextFrame(() => {
      mark(bootstrapMarks.firstFrame);
      modules.loadApp().then(resolve, reject);
    }),
  );
  const [application] = await Promise.all([loadingApp, settings]);
  mark(bootstrapMarks.settingsReady);
  application.applyLoadedSettings();

  const container = document.getElementById('root');
  if (!container) throw new Error('the page has no #root element');
  // React renders when it gets to it, not in this call: the App's frame is
  // the one after its first render is in the page.
  return application.renderApp(container, application.App, () =>
    afterNextFrame(() => {
      mark(bootstrapMarks.appRendered);
      if (typeof performance !== 'undefined' && typeof performance.measure === 'function') {
        performance.measure(
          bootstrapMarks.measure,
          bootstrapMarks.start,
          bootstrapMarks.appRendered,
        );
      }
    }),
  );
}
