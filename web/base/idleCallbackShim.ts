// Idle callbacks where the web view has none (WebKitGTK offers no
// `requestIdleCallback`). Without them, work written to run in idle slices
// takes whole timer turns instead: CodeMirror's background parse then works
// up to 100 ms at a time, every time, which shows as a stutter every half
// second while a large document is parsed ahead of the view. With idle
// callbacks it works in slices of what `timeRemaining` grants (25 ms at
// least, by its own rule).
//
// The stand-in runs the callback on a timer and grants it a short budget
// from the moment it starts: it cannot know whether input is waiting, so it
// keeps every slice short instead.

/** What one stand-in idle period grants, in ms. */
export const shimIdleBudgetMs = 12;

interface IdleDeadlineLike {
  readonly didTimeout: boolean;
  timeRemaining(): number;
}

interface IdleHost {
  requestIdleCallback?: (
    callback: (deadline: IdleDeadlineLike) => void,
    options?: { timeout?: number },
  ) => number;
  cancelIdleCallback?: (handle: number) => void;
}

/**
 * Installs the stand-in on `host` unless it has its own idle callbacks.
 * Must run before modules that look for them at load (CodeMirror's language
 * support) are evaluated. Returns whether it installed anything.
 */
export function installIdleCallbackShim(host: IdleHost = window as unknown as IdleHost): boolean {
  if (typeof host.requestIdleCallback === 'function') return false;
  host.requestIdleCallback = (callback) =>
    setTimeout(() => {
      const start = performance.now();
      callback({
        didTimeout: false,
        timeRemaining: () => Math.max(0, shimIdleBudgetMs - (performance.now() - start)),
      });
    }, 1) as unknown as number;
  host.cancelIdleCallback = (handle) => clearTimeout(handle);
  return true;
}
