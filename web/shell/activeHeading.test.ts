import { describe, expect, it } from 'vitest';
import { activeHeadingIndex } from './activeHeading';

const headings = [{ line: 3 }, { line: 10 }, { line: 20 }];

describe('activeHeadingIndex', () => {
  it.each([
    ['no headings', [], 5, 1, 30, null],
    ['cursor inside the view picks the heading above it', headings, 12, 1, 30, 1],
    ['cursor on a heading line picks that heading', headings, 20, 1, 30, 2],
    ['cursor above every heading picks the first', headings, 1, 1, 30, 0],
    ['cursor outside the view: the first visible line decides', headings, 2, 15, 40, 1],
    ['cursor below the view: the first visible line decides', headings, 50, 21, 40, 2],
  ])('%s', (_name, list, cursor, first, last, expected) => {
    expect(activeHeadingIndex(list, cursor, first, last)).toBe(expected);
  });
});
