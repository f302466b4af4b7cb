import { Text } from '@codemirror/state';
import { describe, expect, it } from 'vitest';
import { generateDocument, seededRandom } from '../base/markdown/testDocuments';
import { textVersionChange } from './textVersionChange';

/** `earlier`'s text with the change applied. */
function applied(earlier: Text, change: { from: number; to: number; insert: string }): string {
  const text = earlier.toString();
  return text.slice(0, change.from) + change.insert + text.slice(change.to);
}

const docOf = (text: string) => Text.of(text.split('\n'));

describe('the change between two document versions', () => {
  it.each([
    ['equal texts', 'a\nb', 'a\nb', { from: 3, to: 3, insert: '' }],
    ['a typed letter', 'abc\ndef', 'abc\ndXef', { from: 5, to: 5, insert: 'X' }],
    ['a deleted line', 'one\ntwo\nthree', 'one\nthree', { from: 5, to: 9, insert: '' }],
    ['everything replaced', 'abc', 'xyz', { from: 0, to: 3, insert: 'xyz' }],
    ['a repeated letter doubled', 'aaa', 'aaaa', { from: 3, to: 3, insert: 'a' }],
    // A pair's halves are never parted: the change takes the whole pair.
    [
      'an emoji after a shared high surrogate',
      'x\u{1F600}y',
      'x\u{1F601}y',
      {
        from: 1,
        to: 3,
        insert: '\u{1F601}',
      },
    ],
    [
      'an emoji before a shared low surrogate',
      'x\u{1F600}',
      'x\u{1E600}',
      {
        from: 1,
        to: 3,
        insert: '\u{1E600}',
      },
    ],
  ])('%s', (_name, before, after, change) => {
    const earlier = docOf(before);
    expect(textVersionChange(earlier, docOf(after))).toEqual(change);
  });

  it('finds the span of edits made through the tree, however many, in a large document', () => {
    const random = seededRandom(11);
    const original = docOf(generateDocument(random, 20_000));
    let later = original;
    // Edits in one region, some of them large enough to regroup the tree's nodes.
    const region = Math.floor(original.length / 3);
    let low = region;
    let high = region;
    for (let edit = 0; edit < 200; edit += 1) {
      const from = Math.min(later.length, region + random(2000));
      const to = Math.min(later.length, from + random(edit % 20 === 0 ? 20_000 : 5));
      const insert = edit % 20 === 0 ? 'line\n'.repeat(random(3000)) : 'xy\n'.slice(random(3));
      later = later.replace(from, to, Text.of(insert.split('\n')));
      low = Math.min(low, from);
      high = Math.max(high, to);
    }
    const change = textVersionChange(original, later);
    expect(applied(original, change)).toBe(later.toString());
    // The span covers no more than the edited region.
    expect(change.from).toBeGreaterThanOrEqual(low - 1);
    expect(later.length - (change.from + change.insert.length)).toBeGreaterThanOrEqual(
      later.length - high - 40_000,
    );
  });

  it('compares versions that share no nodes by their text', () => {
    const text = generateDocument(seededRandom(3), 2000);
    const change = textVersionChange(
      docOf(text),
      docOf(`${text.slice(0, 500)}!${text.slice(500)}`),
    );
    expect(change).toEqual({ from: 500, to: 500, insert: '!' });
  });
});
