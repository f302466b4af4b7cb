// KaTeX and the code highlighter, loaded the first time the preview draws a
// formula or a code block in a highlighted language. Together they are
// several megabytes of the page's process once compiled, and most documents
// need neither: a document without math never loads KaTeX, one without code
// never loads highlight.js. Until a module has arrived its widgets draw the
// source styled in their place (the formula's TeX, the code plain in its
// frame); when it arrives the open previews redraw the widgets that waited.
// Once the window has started, both are loaded at idle times anyway
// (`loadDrawingModulesAtIdle`): loading and running them costs 100–250 ms of
// the page's thread, which would otherwise hold the first frames after the
// first document with math or code is shown.
import type { HLJSApi } from 'highlight.js';
import type katexModule from 'katex';
import { scheduleIdle } from '../../../base';
import { highlightedLanguageNames } from '../../../base/markdown';

type Katex = typeof katexModule;

/** A module loaded on first request; `get` answers at once, null until it has arrived. */
export interface OnDemandModule<T> {
  /** The module, or null while it loads (the first call starts the load) or when it failed. */
  get(): T | null;
  /** Resolves with the module once it has arrived (starting the load if needed). */
  loaded(): Promise<T>;
}

const arrivalListeners = new Set<() => void>();

/**
 * Calls `listener` each time a drawing module arrives, so views can redraw
 * what waited for it. Returns the function that stops the calls.
 */
export function onDrawingModuleArrived(listener: () => void): () => void {
  arrivalListeners.add(listener);
  return () => arrivalListeners.delete(listener);
}

/**
 * A module loaded by `load` on first request. A failed load is logged once
 * and not retried: the widgets keep showing the source, which is readable.
 */
export function onDemand<T>(name: string, load: () => Promise<T>): OnDemandModule<T> {
  let value: T | null = null;
  let loading: Promise<T> | null = null;
  const start = (): Promise<T> => {
    loading ??= load().then(
      (module) => {
        value = module;
        for (const listener of [...arrivalListeners]) listener();
        return module;
      },
      (error: unknown) => {
        console.error(`loading ${name} failed`, error);
        throw error;
      },
    );
    return loading;
  };
  return {
    get() {
      if (value === null && loading === null) start().catch(() => undefined);
      return value;
    },
    loaded: start,
  };
}

/** Adds KaTeX's stylesheet to the page once (the formula viewer adds the same one). */
function addKatexStylesheet(text: string): void {
  if (typeof document === 'undefined') return;
  if (document.head.querySelector('style[data-vorlane="katex"]')) return;
  const style = document.createElement('style');
  style.dataset.vorlane = 'katex';
  style.textContent = text;
  document.head.appendChild(style);
}

/** KaTeX with its stylesheet on the page. */
export const katexOnDemand: OnDemandModule<Katex> = onDemand('KaTeX', async () => {
  const [katex, stylesheet] = await Promise.all([
    import('katex'),
    import('../../../base/drawing/katexStylesheet'),
  ]);
  addKatexStylesheet(stylesheet.katexStylesheet);
  return katex.default;
});

/** The shared highlight.js instance with every language registered. */
export const highlighterOnDemand: OnDemandModule<HLJSApi> = onDemand(
  'the code highlighter',
  async () => (await import('../../../base/drawing/highlightRegistry')).hljs,
);

/** Whether code in `language` is highlighted (once the highlighter is loaded); '' is plain text. */
export function isHighlightedLanguage(language: string): boolean {
  return language !== '' && highlightedLanguageNames.has(language.toLowerCase());
}

/**
 * Loads KaTeX (with its stylesheet) and then the highlighter ahead of their
 * first use, each in an idle turn of its own given by `schedule`, so neither
 * holds the page's thread for both at once. Modules already loading or
 * loaded are left as they are; a failed load is left for the first formula
 * or code block to meet. The returned function withdraws the turns not yet
 * run (a load already started goes on).
 */
export function loadDrawingModulesAtIdle(
  schedule: (callback: () => void) => () => void = scheduleIdle,
): () => void {
  const modules: OnDemandModule<unknown>[] = [katexOnDemand, highlighterOnDemand];
  let cancel: () => void = () => undefined;
  const loadNext = () => {
    const next = modules.shift();
    if (!next) return;
    cancel = schedule(() => {
      void next.loaded().then(loadNext, loadNext);
    });
  };
  loadNext();
  return () => {
    modules.length = 0;
    cancel();
  };
}
