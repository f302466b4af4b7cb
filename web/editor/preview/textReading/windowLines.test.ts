import { Text } from '@codemirror/state';
import { describe, expect, it } from 'vitest';
import { WindowLines } from './windowLines';

const sample = Text.of(['# Title', '', 'first paragraph line', 'second', '', '', 'x', 'last line']);
const sampleLength = sample.length;

/** Every answer of `lines` against the document's own. */
function expectSameAnswers(doc: Text, from: number, to: number): void {
  const lines = new WindowLines(doc, from, doc.sliceString(from, to));
  for (let pos = 0; pos <= doc.length; pos++) {
    const expected = doc.lineAt(pos);
    const actual = lines.lineAt(pos);
    expect(
      { from: actual.from, to: actual.to, number: actual.number, text: actual.text },
      `lineAt(${pos})`,
    ).toEqual({
      from: expected.from,
      to: expected.to,
      number: expected.number,
      text: expected.text,
    });
  }
  for (let n = 1; n <= doc.lines; n++) {
    const actual = lines.line(n);
    expect([actual.from, actual.to, actual.text], `line(${n})`).toEqual([
      doc.line(n).from,
      doc.line(n).to,
      doc.line(n).text,
    ]);
  }
  for (let a = 0; a <= doc.length; a += 3)
    for (let b = a; b <= doc.length + 2; b += 5)
      expect(lines.sliceString(a, b), `sliceString(${a}, ${b})`).toBe(doc.sliceString(a, b));
  expect(lines.sliceString(from)).toBe(doc.sliceString(from));
  expect([lines.length, lines.lines]).toEqual([doc.length, doc.lines]);
}

describe('a document read through a window', () => {
  it.each([
    ['the whole document', 0, sampleLength],
    ['whole lines in the middle', 8, 36],
    ['a window starting and ending inside lines', 11, 33],
    ['a window inside one line', 10, 14],
    ['an empty window at a line start', 8, 8],
    ['an empty window inside a line', 12, 12],
    ['a window ending at the end of the document', 30, sampleLength],
    ['a window of blank lines only', 35, 38],
  ])('answers like the document for %s', (_name, from, to) => {
    expectSameAnswers(sample, from, to);
  });

  it('answers like a large document (a tree of many leaves) around a window deep inside it', () => {
    const doc = Text.of(Array.from({ length: 5000 }, (_, i) => (i % 7 === 0 ? '' : `line ${i}`)));
    const from = doc.line(2400).from + 2;
    const to = doc.line(2460).to;
    const lines = new WindowLines(doc, from, doc.sliceString(from, to));
    for (let pos = from - 50; pos <= to + 50; pos++) {
      expect(lines.lineAt(pos).number, `lineAt(${pos})`).toBe(doc.lineAt(pos).number);
      expect(lines.lineAt(pos).text).toBe(doc.lineAt(pos).text);
    }
    for (let n = 2390; n <= 2470; n++) expect(lines.line(n).from).toBe(doc.line(n).from);
  });
});
