// The one way the page calls a command of the map: typed by the map's
// arguments and reply, rejecting with a `CommandError` only (./core.ts).
import type { AllCommands } from './commandMap.generated';
import type { NoArgs } from './commandTypes';
import { invoke } from './core';

type ArgsOf<K extends keyof AllCommands> = AllCommands[K]['args'];
type ReplyOf<K extends keyof AllCommands> = AllCommands[K]['reply'];

/**
 * Calls a command of the map with its arguments (optional when it takes
 * none); resolves with its reply, rejects with a `CommandError`.
 */
export function callCommand<K extends keyof AllCommands>(
  command: K,
  ...args: NoArgs extends ArgsOf<K> ? [args?: ArgsOf<K>] : [args: ArgsOf<K>]
): Promise<ReplyOf<K>> {
  return invoke<ReplyOf<K>>(command, (args[0] ?? {}) as Record<string, unknown>);
}

/** Calls a command whose reply is null; resolves with nothing. */
export async function callVoid<K extends keyof AllCommands>(
  command: K,
  ...args: NoArgs extends ArgsOf<K> ? [args?: ArgsOf<K>] : [args: ArgsOf<K>]
): Promise<void> {
  await callCommand(command, ...args);
}
