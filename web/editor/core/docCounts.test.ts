import { Text } from '@codemirror/state';
import { describe, expect, it } from 'vitest';
import { countText } from '../../base/textCounts';
import { docCounts } from './docCounts';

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
});
