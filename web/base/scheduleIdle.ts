// Idle-time scheduling: work that should wait until the first document is
// on screen (the workspace-root check, the native menu build).

/** The latest an idle callback waits, in ms. */
export const idleTimeoutMs = 2000;

interface IdleWindow {
  requestIdleCallback?: (callback: () => void, options?: { timeout: number }) => number;
  cancelIdleCallback?: (handle: number) => void;
}

/**
 * Runs `callback` at the next idle period, at the latest after `timeout` ms.
 * Where the page has no idle callbacks (WebKitGTK offers none; the start-up
 * installs a stand-in, `installIdleCallbackShim`) it runs on a zero-delay
 * timer instead. The returned function withdraws the callback
 * while it is still pending.
 */
export function scheduleIdle(callback: () => void, timeout: number = idleTimeoutMs): () => void {
  const host = window as unknown as IdleWindow;
  if (typeof host.requestIdleCallback === 'function') {
    const handle = host.requestIdleCallback(() => callback(), { timeout });
    return () => host.cancelIdleCallback?.(handle);
  }
  const handle = setTimeout(callback, 0);
  return () => clearTimeout(handle);
}
