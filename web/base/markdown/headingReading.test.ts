import { describe, expect, it } from 'vitest';
import { HeadingReading } from './headingReading';
import { extractHeadings } from './headings';
import { generateDocument, seededRandom } from './testDocuments';

/** Reads `text` in slices of a few hundred lines each; the headings and the number of slices. */
function readInSlices(text: string): {
  headings: ReturnType<typeof extractHeadings>;
  slices: number;
} {
  const reading = new HeadingReading(text);
  let slices = 1;
  while (!reading.step(0)) slices += 1;
  return { headings: reading.headings!, slices };
}

describe('a heading reading in slices', () => {
  it.each([
    ['an empty text', ''],
    ['one heading without a line break', '# Only'],
    ['CRLF and lone CR line breaks', '# One\r\n\r\nTwo\r===\r\r## Three\r\n'],
    ['front matter', '---\ntitle: x\n---\n# After\n'],
    ['front matter with CRLF', '---\r\ntitle: x\r\n---\r\n# After\r\n## Again'],
    ['a "---" start that is no front matter', '---\n# Heading\n'],
    ['a trailing CR', 'Text\n# End\r'],
    ['equal headings', '# Same\n\n# Same\n\nSame\n---\n'],
  ])('gives what a reading in one go gives: %s', (_name, text) => {
    expect(readInSlices(text).headings).toEqual(extractHeadings(text));
  });

  it('gives what a reading in one go gives on long generated documents, across many slices', () => {
    for (const seed of [1, 2, 3]) {
      const random = seededRandom(seed);
      // Blocks cut at every slice boundary: a setext heading's text, a fence, a list.
      const text = generateDocument(random, 3000);
      const { headings, slices } = readInSlices(text);
      expect(slices).toBeGreaterThan(10);
      expect(headings).toEqual(extractHeadings(text));
    }
  });

  it('reads a short text in one step, names its headings in the next, and keeps them', () => {
    const reading = new HeadingReading('# A\n\n## B');
    expect(reading.headings).toBeNull();
    expect(reading.step(50)).toBe(false);
    expect(reading.headings).toBeNull();
    expect(reading.step(50)).toBe(true);
    const headings = reading.headings;
    expect(reading.step(50)).toBe(true);
    expect(reading.headings).toBe(headings);
    expect(headings?.map((h) => h.anchor)).toEqual(['a', 'b']);
  });
});
