// Types of the bridge object that the native shell injects into every page
// before any page script runs. Only this folder touches it; the rest of the
// page imports the wrappers from `web/platform`.

export interface BridgeEvent<T = unknown> {
  event: string;
  payload: T;
}

export interface BridgeChannel<T = unknown> {
  readonly id: number;
  onmessage: (message: T) => void;
}

export interface VorlaneBridge {
  /** The platform name, readable synchronously: "linux". */
  readonly platform: string;
  /**
   * False where the shell draws its pages without accelerated compositing
   * (no GPU), so animated frames cost a CPU core; absent (a stand-in) counts
   * as composited.
   */
  readonly acceleratedCompositing?: boolean;
  /** Calls a command; resolves with its JSON reply, rejects with its error string. */
  invoke<T = unknown>(command: string, args?: Record<string, unknown>): Promise<T>;
  /** Subscribes to a back-end event; resolves with the function that unsubscribes. */
  listen<T = unknown>(event: string, handler: (event: BridgeEvent<T>) => void): Promise<() => void>;
  /** A channel: pass an instance as an argument value, receive messages in `onmessage`. */
  Channel: new <T = unknown>() => BridgeChannel<T>;
  /** The asset:// URL that serves a local file (images only). */
  convertFileSrc(path: string): string;
}

declare global {
  interface Window {
    __VORLANE__?: VorlaneBridge;
  }
}

/** The injected bridge; throws when the page runs outside the program (tests set a stand-in). */
export function bridge(): VorlaneBridge {
  const injected = window.__VORLANE__;
  if (!injected) throw new Error('Vorlane bridge is not available');
  return injected;
}
