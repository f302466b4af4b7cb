// The program's own writes that are still in flight, by path and text. A
// watcher reports our own save like any other change; while the write has
// not settled, the external-change check recognises the text as ours and
// leaves the tab alone.

const pending = new Map<string, Map<string, number>>();

function adjust(path: string, text: string, delta: number): void {
  const texts = pending.get(path) ?? new Map<string, number>();
  const count = (texts.get(text) ?? 0) + delta;
  if (count > 0) texts.set(text, count);
  else texts.delete(text);
  if (texts.size > 0) pending.set(path, texts);
  else pending.delete(path);
}

/**
 * Counts (path, text) as pending from before `write` starts until it settles,
 * successfully or not; returns what `write` returns. The path is kept exactly
 * as given (the watcher reports the path it was given).
 */
export async function trackPendingWrite<T>(
  path: string,
  text: string,
  write: () => Promise<T>,
): Promise<T> {
  adjust(path, text, 1);
  try {
    return await write();
  } finally {
    adjust(path, text, -1);
  }
}

/** True while a write of exactly this text to exactly this path has not settled. */
export function isPendingWrite(path: string, text: string): boolean {
  return (pending.get(path)?.get(text) ?? 0) > 0;
}
