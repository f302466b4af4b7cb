import { highlightTree } from '@lezer/highlight';
import { describe, expect, it } from 'vitest';
import { generateMarkdown } from '../../../bench/editor/generate';
import { highlightRange } from './chunkedHighlighting';
import type { ChunkedMarkdownParser } from './chunkedParser';
import { editorHighlightStyle } from './highlightStyle';
import { editorMarkdown } from './markdownSupport';

const chunked = editorMarkdown().language.parser as ChunkedMarkdownParser;

describe('highlighting a chunked tree by position', () => {
  const text = generateMarkdown(400 * 1024, true);
  const pieces = chunked.parse(text);
  const whole = chunked.inner.parse(text);

  // Ranges at the start, across chunk borders, deep down and at the end.
  it.each([
    [0, 3000],
    [4000, 9000],
    [150_000, 151_000],
    [200_000, 230_000],
    [text.length - 5000, text.length],
  ])('styles %i–%i exactly as the whole tree does', (from, to) => {
    const expected: string[] = [];
    highlightTree(
      whole,
      editorHighlightStyle,
      (a, b, c) => expected.push(`${a}-${b} ${c}`),
      from,
      to,
    );
    const actual: string[] = [];
    highlightRange(pieces, editorHighlightStyle, from, to, (a, b, c) =>
      actual.push(`${a}-${b} ${c}`),
    );
    expect(actual.length).toBeGreaterThan(0);
    expect(actual).toEqual(expected);
  });
});
