import { describe, expect, it } from 'vitest';
import { sameString } from './sameString';

describe('sameString', () => {
  const base = 'line of text 文档\n'.repeat(2000);
  const assembled = base.slice(0, 700) + 'x' + base.slice(700);
  const rebuilt = [base.slice(0, 700), 'x', base.slice(700)].join('');

  it.each([
    ['one string with itself', assembled, assembled, true],
    ['equal texts built apart', assembled, rebuilt, true],
    ['two empty texts', '', '', true],
    ['texts of different lengths', base, assembled, false],
    ['same length, one character apart', rebuilt, rebuilt.slice(0, -1) + '?', false],
    ['same length, differing at the start', 'a' + base.slice(1), base, false],
  ])('%s', (_name, a, b, expected) => {
    expect(sameString(a, b)).toBe(expected);
    expect(sameString(b, a)).toBe(expected);
  });
});
