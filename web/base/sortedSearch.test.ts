import { describe, expect, it } from 'vitest';
import { lastStartingAtOrBefore } from './sortedSearch';

describe('lastStartingAtOrBefore', () => {
  const starts = [0, 5, 5, 9, 20];
  it.each([
    ['the first start itself', 0, 0],
    ['a value between two starts', 7, 2],
    ['a start shared by two items (the later one)', 5, 2],
    ['the last start', 20, 4],
    ['a value past the last start', 99, 4],
    ['a value before every start', -1, 0],
  ])('finds %s', (_name, value, index) => {
    expect(lastStartingAtOrBefore(starts.length, (i) => starts[i], value)).toBe(index);
  });
});
