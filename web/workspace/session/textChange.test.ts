import { describe, expect, it } from 'vitest';
import { textChange, textChangeMinLength } from './textChange';

const long = 'Lorem ipsum 文档 😀 dolor.\n'.repeat(Math.ceil((textChangeMinLength * 2) / 24));

/** `previous` with the change applied, as the back end applies it. */
function apply(previous: string, change: { from: number; to: number; insert: string }): string {
  return previous.slice(0, change.from) + change.insert + previous.slice(change.to);
}

/** True when `index` splits a surrogate pair of `text`. */
function splitsPair(text: string, index: number): boolean {
  const before = text.charCodeAt(index - 1);
  return index > 0 && index < text.length && before >= 0xd800 && before <= 0xdbff;
}

describe('textChange', () => {
  const middle = Math.floor(long.length / 2);
  const emoji = long.indexOf('😀', middle);
  it.each([
    ['typed near the start', long.slice(0, 5) + 'x' + long.slice(5)],
    ['typed at the end', long + 'more'],
    ['deleted in the middle', long.slice(0, middle) + long.slice(middle + 40)],
    ['replaced across a block', long.slice(0, middle) + 'NEW' + long.slice(middle + 20_000)],
    [
      'an emoji changed by its low half',
      long.slice(0, emoji + 1) + '\ude01' + long.slice(emoji + 2),
    ],
    ['an emoji inserted before an emoji', long.slice(0, emoji) + '😀' + long.slice(emoji)],
    ['a repeated line removed (ambiguous place)', long.slice(0, 24 * 10) + long.slice(24 * 11)],
    ['nothing changed', long],
  ])('%s: applies to the new text without splitting a pair', (_, next) => {
    const change = textChange(long, next);
    expect(change).not.toBeNull();
    expect(apply(long, change!)).toBe(next);
    expect(splitsPair(long, change!.from) || splitsPair(long, change!.to)).toBe(false);
    expect(change!.insert.length).toBeLessThan(next.length / 2);
  });

  it('leaves short texts and changes over half the text to be sent whole', () => {
    expect(textChange('short', 'shorter')).toBeNull();
    expect(textChange(long, long.slice(0, 10) + 'x'.repeat(long.length))).toBeNull();
  });
});
