// The program's own moves of documents (a cut and paste in the workspace
// tree, a rename) that are still in flight. The file watch reports the old
// path gone as soon as the file has moved, while the tab follows it only
// once the move (images and links included) has finished; a check of the
// old path in between must not take our own move for a file lost.
import { isSameOrInside } from '..';

const moving = new Map<string, number>();

/**
 * Counts `path` (a file, or a folder and everything in it) as being moved
 * from before `move` starts until it settles, successfully or not; returns
 * what `move` returns.
 */
export async function trackPendingMove<T>(path: string, move: () => Promise<T>): Promise<T> {
  moving.set(path, (moving.get(path) ?? 0) + 1);
  try {
    return await move();
  } finally {
    const count = (moving.get(path) ?? 1) - 1;
    if (count > 0) moving.set(path, count);
    else moving.delete(path);
  }
}

/** True while a move of `path` (or of a folder holding it) has not settled. */
export function isPendingMove(path: string): boolean {
  for (const source of moving.keys()) if (isSameOrInside(path, source)) return true;
  return false;
}
