// A long text's pieces converted a run of cuts at a time on several workers
// at once, and handed on in order as exactly the pieces one conversion from
// the start gives (markdownChunks.ts). A run is converted from its first cut
// on the guess that a piece starts there; where the piece before it ran on
// past that cut, the run is converted again from where that piece ended.
import { maxUndoneCuts, type ConvertedRun } from './markdownChunks';

/** Converts the pieces from cut `from` until one ends at or after cut `to` (`convertCuts`). */
export type RunConverter<T> = (from: number, to: number) => Promise<ConvertedRun<T>>;

/**
 * Hands on, in order, the outputs `convertInPieces` gives for a text of
 * `total` cuts, converting runs of `runLength` cuts through `convertRun`
 * (any number at once; at most `ahead` runs beyond the one being handed
 * on, so that what waits is bounded), each output awaited before the next.
 * Answers false where the text must be converted as one conversion does it
 * (a piece asks for the whole text, or the cuts undone add up past what one
 * conversion allows): what was handed on is then void. Rejects with the
 * first failure of `convertRun` or `hand` whose answer was needed.
 */
export async function handPiecesInOrder<T>(
  total: number,
  runLength: number,
  ahead: number,
  convertRun: RunConverter<T>,
  hand: (output: T) => Promise<void> | void,
): Promise<boolean> {
  const runCount = Math.ceil(total / runLength);
  const endOf = (run: number) => Math.min(total, (run + 1) * runLength);
  const runs = new Map<number, Promise<ConvertedRun<T>>>();
  let requested = 0;
  let handedUndone = 0;
  let at = 0;
  for (let run = 0; at < total; run += 1) {
    if (endOf(run) <= at) {
      // Taken in by a piece of an earlier run.
      runs.delete(run);
      continue;
    }
    for (; requested < Math.min(runCount, run + 1 + ahead); requested += 1) {
      const converting = convertRun(requested * runLength, endOf(requested));
      // A run passed over is not awaited: its failure is not this call's.
      converting.catch(() => undefined);
      runs.set(requested, converting);
    }
    let converted = await (runs.get(run) as Promise<ConvertedRun<T>>);
    runs.delete(run);
    let first = converted.pieces.findIndex((piece) => piece.from === at);
    if (first === -1) {
      const end = converted.pieces.at(-1)?.to ?? run * runLength;
      if (converted.whole && end === at) return false;
      converted = await convertRun(at, endOf(run));
      first = 0;
    }
    for (const piece of converted.pieces.slice(first)) {
      // A run counts undone cuts from its own start, one conversion from the text's.
      const own = piece.undone;
      if (piece.undoneBefore + own > maxUndoneCuts || handedUndone + own > maxUndoneCuts)
        return false;
      await hand(piece.output);
      handedUndone += own;
      at = piece.to;
    }
    if (converted.whole) return false;
  }
  return true;
}
