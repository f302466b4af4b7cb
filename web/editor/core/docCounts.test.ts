// @vitest-environment jsdom
import { Text } from '@codemirror/state';
import { describe, expect, it, vi } from 'vitest';
import { countText } from '../../base';
import { countDocAtIdle, countDocPieces, docCounts } from './docCounts';

/** A document of `lines` lines with words, CJK runs and blank lines, deep enough to have branches. */
function makeDoc(lines: number): Text {
  const text = Array.from({ length: lines }, (_, i) =>
    i % 7 === 0 ? '' : i % 5 === 0 ? `中文${i}段落` : `line ${i} has words`,
  );
  return Text.of(text);
}

describe('docCounts', () => {
  it('equals counting the whole text, before and after edits anywhere', () => {
    let doc = makeDoc(5000);
    expect(doc.children).not.toBeNull();
    expect(docCounts(doc)).toEqual(countText(doc.toString()));
    const edits: [from: number, to: number, insert: string][] = [
      [0, 0, 'x'],
      [10, 12, ''],
      [Math.floor(doc.length / 2), Math.floor(doc.length / 2) + 40, 'joined\n\nnew 字 lines'],
      [doc.length - 5, doc.length, ''],
      [100, 2000, ''],
    ];
    for (const [from, to, insert] of edits) {
      doc = doc.replace(
        Math.min(from, doc.length),
        Math.min(to, doc.length),
        Text.of(insert.split('\n')),
      );
      expect(docCounts(doc)).toEqual(countText(doc.toString()));
    }
  });

  it('counts an empty document as an empty text', () => {
    expect(docCounts(Text.empty)).toEqual(countText(''));
  });

  it('counts piece by piece within the time given, and each call resumes where the last stopped', () => {
    const doc = makeDoc(20_000);
    const whole = countText(doc.toString());
    // No time at all: nothing is counted and the call says so.
    expect(countDocPieces(doc, () => false)).toBe(false);
    let calls = 0;
    let piecesPerCall = 0;
    for (;;) {
      calls += 1;
      let pieces = 0;
      const done = countDocPieces(doc, () => pieces++ < 5);
      piecesPerCall = Math.max(piecesPerCall, pieces);
      if (done) break;
      expect(calls).toBeLessThan(10_000);
    }
    expect(calls).toBeGreaterThan(10);
    expect(piecesPerCall).toBeLessThanOrEqual(6);
    expect(docCounts(doc)).toEqual(whole);
    // Kept: a further call has nothing left to do.
    expect(countDocPieces(doc, () => false)).toBe(true);
  });

  it('counts a document at idle times to the same figures as the whole text', async () => {
    const doc = makeDoc(30_000);
    countDocAtIdle(doc);
    await vi.waitFor(() => expect(countDocPieces(doc, () => false)).toBe(true), {
      timeout: 5000,
    });
    expect(docCounts(doc)).toEqual(countText(doc.toString()));
  });

  it('stops counting at idle when told to', async () => {
    const doc = makeDoc(30_000);
    countDocAtIdle(doc)();
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(countDocPieces(doc, () => false)).toBe(false);
  });
});
