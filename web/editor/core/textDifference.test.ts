import { Text } from '@codemirror/state';
import { describe, expect, it } from 'vitest';
import { textDifference } from './textDifference';

/** A document deep enough for branches of branches, with emoji and empty lines. */
function makeDoc(lines: number): Text {
  return Text.of(
    Array.from({ length: lines }, (_, i) => (i % 9 === 0 ? '' : `line ${i} 文档 😀 text`)),
  );
}

const replace = (doc: Text, from: number, to: number, text: string) =>
  doc.replace(from, to, Text.of(text.split('\n')));

/** The narrowest change by plain string comparison, with the same surrogate rule. */
function expected(before: string, after: string) {
  const shorter = Math.min(before.length, after.length);
  let from = 0;
  while (from < shorter && before.charCodeAt(from) === after.charCodeAt(from)) from += 1;
  if (from === before.length && from === after.length) return { from, to: from, insertTo: from };
  const high = (code: number) => code >= 0xd800 && code <= 0xdbff;
  const low = (code: number) => code >= 0xdc00 && code <= 0xdfff;
  if (from > 0 && high(before.charCodeAt(from - 1))) from -= 1;
  let end = 0;
  while (
    end < shorter - from &&
    before.charCodeAt(before.length - 1 - end) === after.charCodeAt(after.length - 1 - end)
  ) {
    end += 1;
  }
  if (end > 0 && low(before.charCodeAt(before.length - end))) end -= 1;
  return { from, to: before.length - end, insertTo: after.length - end };
}

describe('textDifference', () => {
  const base = makeDoc(30_000);
  const mid = Math.floor(base.length / 2);
  const emoji = base.sliceString(0).indexOf('😀', mid);
  let typed = base;
  for (let i = 0; i < 40; i++) typed = replace(typed, 500 + i, 500 + i, 'x');
  let spread = base;
  for (const at of [10, mid, base.length - 10]) spread = replace(spread, at, at, 'y');

  it.each([
    ['one character typed near the start', replace(base, 100, 100, 'a')],
    ['a run of keystrokes, one version each', typed],
    ['lines added in the middle', replace(base, mid, mid, 'new\nlines\n')],
    ['a line removed', replace(base, base.line(50).from, base.line(52).from, '')],
    ['text appended at the end', replace(base, base.length, base.length, ' more')],
    ['text removed from the start', replace(base, 0, 30, '')],
    ['edits at three far places', spread],
    ['a character typed and deleted again', replace(replace(base, 7, 7, 'z'), 7, 8, '')],
    ['a same-length replacement', replace(base, mid, mid + 1, '#')],
    ['an emoji changed by its low half', replace(base, emoji + 1, emoji + 2, '\ude01')],
    ['an emoji inserted before an emoji', replace(base, emoji, emoji, '😀')],
    ['a repeated character removed (ambiguous place)', replace(base, 2, 3, '')],
    ['the same text in trees that share nothing', Text.of(base.toString().split('\n'))],
    ['everything replaced', Text.of(['short'])],
    ['the same version', base],
  ])('%s: gives the narrowest change', (_, after) => {
    expect(textDifference(base, after)).toEqual(expected(base.toString(), after.toString()));
  });

  it('gives a change that turns the old text into the new', () => {
    const after = replace(spread, 2000, 2600, 'replaced\nacross lines');
    const { from, to, insertTo } = textDifference(base, after);
    const old = base.toString();
    expect(old.slice(0, from) + after.sliceString(from, insertTo) + old.slice(to)).toBe(
      after.toString(),
    );
  });
});
