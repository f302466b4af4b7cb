import { describe, expect, it } from 'vitest';
import { HeadingReading } from './headingReading';
import { extractHeadings, scanHeadingSites } from './headings';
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

  // Eight generated documents read at every line: seconds on a loaded machine.
  describe('the sites from a line on', { timeout: 60_000 }, () => {
    const readWhole = (text: string) => {
      const reading = new HeadingReading(text);
      while (!reading.step(50));
      return reading;
    };

    it('are what a scan started afresh at that line finds, wherever the reading answers', () => {
      for (const seed of [4, 5, 6, 7, 8, 9, 10, 11]) {
        const text = generateDocument(seededRandom(seed), 400);
        const lines = text.split('\n');
        const reading = readWhole(text);
        let answered = 0;
        for (let line = 1; line <= lines.length; line += 1) {
          const sites = reading.sitesFrom(line);
          if (sites === null) continue;
          answered += 1;
          expect(sites).toEqual(scanHeadingSites(lines.slice(line - 1), line));
        }
        // Blocks outside lists and quotes end where the scanner rests.
        expect(answered).toBeGreaterThan(30);
      }
    });

    it.each([
      ['inside a fence', '# A\n\n```\n\n# not a heading\n```\n', 4],
      ['inside a list item', '- item\n\n  # inside\n', 2],
      ['inside a quote', '> quote\n> # inside\n', 2],
      ['within a paragraph', 'Para\ngraph\n===\n', 2],
      ['inside front matter', '---\ntitle: x\n---\n# After\n', 2],
    ])('are not answered %s', (_name, text, line) => {
      expect(readWhole(text).sitesFrom(line)).toBeNull();
    });

    it('answer after the last block and at the first line', () => {
      const reading = readWhole('# A\n\nText\n\n## B\n');
      expect(reading.sitesFrom(1)).toEqual([
        { level: 1, text: 'A', line: 1 },
        { level: 2, text: 'B', line: 5 },
      ]);
      expect(reading.sitesFrom(4)).toBeNull();
      expect(reading.sitesFrom(5)).toEqual([{ level: 2, text: 'B', line: 5 }]);
      expect(reading.sitesFrom(6)).toEqual([]);
    });

    it('are not answered before the whole text is read', () => {
      const reading = new HeadingReading('# A\n\n## B\n'.repeat(2000));
      reading.step(0);
      expect(reading.sitesFrom(1)).toBeNull();
    });
  });
});
