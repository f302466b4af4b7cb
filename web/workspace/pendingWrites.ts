// The program's own writes that are still in flight, by path and text. A
// watcher reports our own save like any other change; while the write has
// not settled, the external-change check recognises the text as ours and
// leaves the tab alone. The page's two text writes go through the tracked
// wrappers at the end.
import { writeFile, writeTextFile, type TextEncoding } from '../platform';
import { defaultEncoding } from './documentTab';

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

/**
 * True while any write to exactly this path has not settled: saves run off
 * the window's thread, so the file may be read half rewritten meanwhile.
 */
export function hasPendingWriteTo(path: string): boolean {
  return pending.has(path);
}

/** True while a write of exactly this text to exactly this path has not settled. */
export function isPendingWrite(path: string, text: string): boolean {
  return (pending.get(path)?.get(text) ?? 0) > 0;
}

/** `write_file` (exports, new text files), counted as a pending write while it runs. */
export function writeFileTracked(path: string, content: string): Promise<void> {
  return trackPendingWrite(path, content, () => writeFile(path, content));
}

/**
 * `write_text_file` (a document in its encoding; see the platform's
 * `writeTextFile`), counted as a pending write while it runs. Resolves with
 * the file identity or null.
 */
export function writeTextFileTracked(
  path: string,
  content: string,
  encoding: TextEncoding = defaultEncoding,
  expectedContent?: string,
): Promise<string | null> {
  return trackPendingWrite(path, content, () =>
    writeTextFile(path, content, encoding, expectedContent),
  );
}
