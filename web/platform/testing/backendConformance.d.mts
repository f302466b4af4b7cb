// Types of backendConformance.mjs (plain JavaScript, shared with the
// end-to-end suite).

export type FixtureEntry = string | number[] | null;

export interface ConformanceStep {
  command: string;
  args: Record<string, unknown>;
  reply?: unknown;
  error?: string;
}

export type CallAnswer = { ok: unknown } | { err: string };

export const fixture: Readonly<Record<string, FixtureEntry>>;
export const steps: readonly ConformanceStep[];

export function runConformance(
  root: string,
  call: (command: string, args: Record<string, unknown>) => Promise<CallAnswer>,
): Promise<string[]>;
