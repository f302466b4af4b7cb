import { bridge, type BridgeChannel, type BridgeEvent } from './bridge';
import { CommandError } from './commandError';

export type UnlistenFn = () => void;

/**
 * Calls a command by name (untyped: page code calls the typed wrappers of
 * ./commands). Every failure, a missing bridge included, rejects with a
 * `CommandError`.
 */
export async function invoke<T = unknown>(
  command: string,
  args: Record<string, unknown> = {},
): Promise<T> {
  try {
    return await bridge().invoke<T>(command, args);
  } catch (rejection) {
    throw CommandError.from(command, rejection);
  }
}

/** Subscribes to an event; the handler receives the event's payload. */
export function listen<T = unknown>(
  event: string,
  handler: (payload: T, event: BridgeEvent<T>) => void,
): Promise<UnlistenFn> {
  return bridge().listen<T>(event, (e) => handler(e.payload, e));
}

/** A channel for streamed replies; pass it as a command argument. */
export function Channel<T = unknown>(): BridgeChannel<T> {
  const Ctor = bridge().Channel;
  return new Ctor<T>();
}

export function convertFileSrc(path: string): string {
  return bridge().convertFileSrc(path);
}

/** True when the page runs inside the program (the shell injected its bridge). */
export function hasBridge(): boolean {
  return typeof window !== 'undefined' && window.__VORLANE__ !== undefined;
}

/**
 * False only where the shell says its pages draw without accelerated
 * compositing; true outside the program (the browser decides there).
 */
export function acceleratedCompositing(): boolean {
  return window.__VORLANE__?.acceleratedCompositing !== false;
}

/**
 * "linux" inside the program; "" where no bridge exists, or no window at
 * all: the page's platform is detected when web/base is first loaded, and
 * tests of pure logic load it without a DOM.
 */
export function platformName(): string {
  if (typeof window === 'undefined') return '';
  return window.__VORLANE__?.platform ?? '';
}
