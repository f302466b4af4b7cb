import { describe, expect, it } from 'vitest';
import { countText, emptyCounts, joinCounts } from './textCounts';

const samples = [
  '',
  'one',
  'Hello世界 and more',
  '你好，世界。',
  '  spaced   out\n\nlines\r\n',
  'a\u00a0b\u3000c\u2028d',
  '# Title\n\nSome *text* with `code` and 한국어 words.\n- item\n',
];

describe('joinCounts', () => {
  it('gives the counts of the whole text for every way of cutting it in two or three', () => {
    for (const text of samples) {
      const whole = countText(text);
      for (let i = 0; i <= text.length; i += 1) {
        for (let j = i; j <= text.length; j += 1) {
          const parts = [text.slice(0, i), text.slice(i, j), text.slice(j)].map(countText);
          const joined = parts.reduce(joinCounts, emptyCounts);
          expect(joined, `${JSON.stringify(text)} cut at ${i}, ${j}`).toEqual(whole);
        }
      }
    }
  });

  it('counts words as the status bar defines them', () => {
    expect(countText('Hello世界').words).toBe(3);
    expect(countText('你好，世界。').words).toBe(6);
    expect(countText(' \n\t').words).toBe(0);
    expect(countText('a\nb\n').lineFeeds).toBe(2);
  });
});
