// A stand-in for the shell's bridge in tests: records command calls, answers
// them from a handler, and lets tests emit back-end events.
import { vi } from 'vitest';
import type { BridgeEvent, VorlaneBridge } from '..';

type Handler = (event: BridgeEvent<unknown>) => void;

export interface FakeBridge {
  invoke: ReturnType<typeof vi.fn>;
  listen: ReturnType<typeof vi.fn>;
  emit(event: string, payload: unknown): void;
  listenerCount(event: string): number;
  uninstall(): void;
}

/** Installs a fake `window.__VORLANE__`; `answer` decides each command's reply. */
export function installFakeBridge(
  answer: (command: string, args: Record<string, unknown>) => unknown = () => null,
): FakeBridge {
  const listeners = new Map<string, Set<Handler>>();
  const invoke = vi.fn(async (command: string, args: Record<string, unknown> = {}) =>
    answer(command, args),
  );
  const listen = vi.fn(async (event: string, handler: Handler) => {
    const set = listeners.get(event) ?? new Set<Handler>();
    set.add(handler);
    listeners.set(event, set);
    return () => set.delete(handler);
  });
  window.__VORLANE__ = {
    platform: 'linux',
    invoke,
    listen,
    Channel: class {},
    convertFileSrc: (path: string) => `asset://localhost/${encodeURIComponent(path)}`,
  } as unknown as VorlaneBridge;
  return {
    invoke,
    listen,
    emit(event, payload) {
      for (const handler of listeners.get(event) ?? []) handler({ event, payload });
    },
    listenerCount: (event) => listeners.get(event)?.size ?? 0,
    uninstall() {
      delete window.__VORLANE__;
    },
  };
}
