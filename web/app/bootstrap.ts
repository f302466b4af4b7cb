// The page's start-up: platform class and remembered colour theme at once,
// then either the diagram/formula viewer or the main application, whose code
// and settings are loaded side by side so the first render already has the
// user's language, themes and editor variables.
import { createElement, StrictMode, type ComponentType } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { applyBootstrapTheme, applyColorTheme, applyMarkdownTheme } from '../settings/index';
import { getLocale, setLocale } from '../base/messages';
import { installIdleCallbackShim } from '../base/idleCallbackShim';
import { applyPlatformClass } from '../base/platformDetection';
import { applyEditorCssVars, loadSettings } from '../base/settings';

export const bootstrapMarks = {
  start: 'vorlane:bootstrap-start',
  settingsReady: 'vorlane:settings-ready',
  appRendered: 'vorlane:app-rendered',
  measure: 'vorlane:bootstrap-to-render',
  /** Watched by the shell's start-up probe and the start-up benchmark. */
  firstFrame: 'vorlane:first-frame',
} as const;

/** How the bootstrap reaches the two page kinds; swapped in tests. */
export interface EntryModules {
  loadApp: () => Promise<{ App: ComponentType }>;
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

/** Applies everything the loaded settings decide, in start-up order. */
export function applyLoadedSettings(): void {
  applyPlatformClass();
  setLocale(getLocale());
  applyColorTheme();
  applyEditorCssVars();
  applyMarkdownTheme();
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

  const [{ App }] = await Promise.all([modules.loadApp(), loadSettings()]);
  mark(bootstrapMarks.settingsReady);
  applyLoadedSettings();

  const container = document.getElementById('root');
  if (!container) throw new Error('the page has no #root element');
  const root = createRoot(container);
  root.render(createElement(StrictMode, null, createElement(App)));

  afterNextFrame(() => {
    mark(bootstrapMarks.appRendered);
    if (typeof performance !== 'undefined' && typeof performance.measure === 'function') {
      performance.measure(bootstrapMarks.measure, bootstrapMarks.start, bootstrapMarks.appRendered);
    }
    mark(bootstrapMarks.firstFrame);
  });
  return root;
}
