import { Text } from '@codemirror/state';
import { describe, expect, it } from 'vitest';
import { seededRandom } from '../../base/markdown/testDocuments';
import { sameTextRange } from './sameTextRange';

/** A document deep enough to have branches of branches, with empty lines among its lines. */
function makeDoc(lines: number): Text {
  return Text.of(Array.from({ length: lines }, (_, i) => (i % 9 === 0 ? '' : `line ${i} text`)));
}

/** What the comparison must answer: the two ranges' strings compared. */
function expected(a: Text, aFrom: number, b: Text, bFrom: number, length: number): boolean {
  if (aFrom < 0 || bFrom < 0 || aFrom + length > a.length || bFrom + length > b.length) {
    return false;
  }
  return a.sliceString(aFrom, aFrom + length) === b.sliceString(bFrom, bFrom + length);
}

const insert = (doc: Text, at: number, text: string) =>
  doc.replace(at, at, Text.of(text.split('\n')));

describe('sameTextRange', () => {
  const base = makeDoc(20_000);
  const mid = Math.floor(base.length / 2);
  const edited = insert(base, 100, 'typed');
  const linesAdded = insert(base, 100, 'new\nlines\n');
  const sameLength = base.replace(mid, mid + 1, Text.of(['#']));
  const rebuilt = Text.of(base.toString().split('\n'));

  it.each([
    ['the tails after an edit above them', edited, 200 + 5, base, 200, base.length - 200, true],
    ['the tails after lines added above', linesAdded, 300 + 10, base, 300, base.length - 300, true],
    ['ranges that hold the edit', edited, 0, base, 0, base.length, false],
    ['a range past the edit of one character', sameLength, 10, base, 10, mid, false],
    ['a range that ends just before it', sameLength, 10, base, 10, mid - 10, true],
    ['a range that starts just after it', sameLength, mid + 1, base, mid + 1, 500, true],
    ['the same text in trees that share nothing', rebuilt, 0, base, 0, base.length, true],
    ['same text at other places', base, 0, base, base.line(10).from, 5, true],
    ['a range past the end', base, base.length - 5, base, base.length - 5, 6, false],
    ['a range before the start', base, -1, base, 0, 3, false],
    ['empty ranges', edited, 7, base, 3, 0, true],
  ])('compares %s', (_, a, aFrom, b, bFrom, length, same) => {
    expect(expected(a, aFrom, b, bFrom, length)).toBe(same);
    expect(sameTextRange(a, aFrom, b, bFrom, length)).toBe(same);
    expect(sameTextRange(b, bFrom, a, aFrom, length)).toBe(same);
  });

  it('answers what comparing the strings answers, after random edits', { timeout: 60_000 }, () => {
    const random = seededRandom(7);
    let doc = makeDoc(3000);
    for (let step = 0; step < 300; step += 1) {
      const at = random(doc.length + 1);
      const to = Math.min(doc.length, at + random(3) * random(30));
      const text = ['x', '', '\n', 'a\n\nb', 'line 5 text'][random(5)];
      const next = doc.replace(at, to, Text.of(text.split('\n')));
      // Ranges of the same length around, across and away from the edit.
      const from = random(doc.length + 1);
      const length = random(doc.length - from + 1);
      const shift = next.length - doc.length;
      for (const [aFrom, bFrom] of [
        [from, from],
        [from, from + shift],
        [at, at],
        [Math.max(0, at - length), Math.max(0, at - length + shift)],
      ]) {
        const label = `step ${step}: ${aFrom}/${bFrom} +${length}`;
        expect(sameTextRange(doc, aFrom, next, bFrom, length), label).toBe(
          expected(doc, aFrom, next, bFrom, length),
        );
      }
      doc = next;
    }
  });
});
