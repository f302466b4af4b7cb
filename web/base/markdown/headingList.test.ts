import { describe, expect, it } from 'vitest';
import { HeadingList } from './headingList';
import { HeadingNamer } from './headingNames';
import { cleanedHeadingText, type HeadingSite } from './headings';
import { seededRandom } from './testDocuments';

/** A list that has read nothing yet, with a namer of its own. */
const newList = () => new HeadingList(new HeadingNamer(cleanedHeadingText));
/** The headings of `sites` read afresh. */
const fresh = (sites: readonly HeadingSite[]) => newList().read(sites);

/** Sites of level 2 with the given texts, one every `spacing` lines from line `first`. */
function sitesOf(texts: string[], first = 1, spacing = 3): HeadingSite[] {
  return texts.map((text, index) => ({ level: 2, text, line: first + index * spacing }));
}

describe('a heading list read again after an edit', () => {
  // Each edit turns the sites of `texts` (lines 1, 4, 7, ...) into the next ones.
  const cases: [string, string[], (sites: HeadingSite[]) => HeadingSite[]][] = [
    ['nothing changed, the same sites', ['A', 'B', 'C'], (sites) => sites],
    ['nothing changed, equal new sites', ['A', 'B', 'C'], (sites) => sites.map((s) => ({ ...s }))],
    [
      'a text changed to a free slug',
      ['A', 'B', 'C'],
      (sites) => [sites[0], { ...sites[1], text: 'Z' }, sites[2]],
    ],
    [
      'a text changed to a slug a later heading holds',
      ['A', 'B', 'C'],
      (sites) => [{ ...sites[0], text: 'C' }, sites[1], sites[2]],
    ],
    [
      'a duplicate changed, so the later one takes its anchor',
      ['A', 'A', 'A'],
      (sites) => [sites[0], { ...sites[1], text: 'B' }, sites[2]],
    ],
    [
      'a text whose anchor a later one tried',
      ['A 1', 'A', 'A'],
      (sites) => [{ ...sites[0], text: 'Q' }, sites[1], sites[2]],
    ],
    [
      'a heading inserted above duplicates, the rest moved down',
      ['A', 'B', 'A'],
      (sites) => [
        { level: 1, text: 'A', line: 1 },
        ...sites.map((s) => ({ ...s, line: s.line + 2 })),
      ],
    ],
    ['a heading removed', ['A', 'A', 'B', 'A'], (sites) => [sites[0], ...sites.slice(2)]],
    [
      'lines added between headings, the texts the same',
      ['A', 'B', 'C', 'D'],
      (sites) => [...sites.slice(0, 2), ...sites.slice(2).map((s) => ({ ...s, line: s.line + 5 }))],
    ],
    [
      'a heading whose cleaned text becomes empty',
      ['A', '**', 'B'],
      (sites) => [sites[0], sites[1], { ...sites[2], text: '`` ``' }],
    ],
    [
      'an empty one named',
      ['A', '**', 'A'],
      (sites) => [sites[0], { ...sites[1], text: 'A' }, sites[2]],
    ],
    ['a level changed', ['A', 'B'], (sites) => [sites[0], { ...sites[1], level: 3 }]],
    ['every heading removed', ['A', 'B'], () => []],
    ['from none', [], () => sitesOf(['A', 'A'])],
  ];

  it.each(cases)('gives what a fresh reading gives: %s', (_name, texts, edit) => {
    const list = newList();
    const sites = sitesOf(texts);
    list.read(sites);
    const next = edit(sites);
    expect(list.read(next)).toEqual(fresh(next));
  });

  it('keeps the heading objects an edit leaves alone, and the whole list when nothing changed', () => {
    const list = newList();
    const sites = sitesOf(['Intro', 'Usage', 'Usage', 'Notes', 'End']);
    const first = list.read(sites);
    expect(list.read(sites.map((s) => ({ ...s })))).toBe(first);

    // A text changed in place: the others are the same objects.
    const renamed = [...sites];
    renamed[3] = { ...sites[3], text: 'Remarks' };
    const second = list.read(renamed);
    expect(second.map((h) => h.anchor)).toEqual(['intro', 'usage', 'usage-1', 'remarks', 'end']);
    expect(second.filter((h, i) => h === first[i]).length).toBe(4);

    // Lines added above the last two: the first three stay, the others move.
    const moved = renamed.map((s, i) => (i < 3 ? s : { ...s, line: s.line + 4 }));
    const third = list.read(moved);
    expect(third.slice(0, 3)).toEqual(second.slice(0, 3));
    expect(third.slice(0, 3).every((h, i) => h === second[i])).toBe(true);
    expect(third.slice(3).map((h) => h.line)).toEqual([14, 17]);
  });

  it(
    'names like a fresh reading after random edits among colliding slugs',
    { timeout: 60_000 },
    () => {
      const random = seededRandom(23);
      const texts = ['a-1', 'a 1', 'a', 'A', 'a-2', 'b', 'b-1', '', '**', '...', 'section', 'c'];
      const pick = () => texts[random(texts.length)];
      const list = newList();
      let sites = sitesOf(Array.from({ length: 14 }, pick));
      list.read(sites);
      for (let step = 0; step < 3000; step += 1) {
        const next = [...sites];
        const at = random(next.length + 1);
        const kind = random(10);
        // Most edits change one text or none (typing elsewhere); some insert or
        // remove a heading, or move everything below a place by some lines.
        if (kind < 5 && at < next.length) next[at] = { ...next[at], text: pick() };
        else if (kind === 5) next.splice(at, 0, { level: 1 + random(6), text: pick(), line: 0 });
        else if (kind === 6 && at < next.length) next.splice(at, 1);
        else if (kind === 7 && at + 1 < next.length) {
          next[at] = { ...next[at], text: pick() };
          next[at + 1] = { ...next[at + 1], text: pick() };
        }
        const shift = kind === 8 ? random(5) - 2 : 0;
        sites = next.map((site, index) => {
          const line = 1 + index * 3 + (index >= at ? shift + 3 : 0);
          return site.line === line ? site : { ...site, line };
        });
        // Compared as text first: the deep comparison of three thousand steps
        // made the test miss its time on a loaded machine.
        const read = list.read(sites);
        const expected = fresh(sites);
        if (JSON.stringify(read) !== JSON.stringify(expected))
          expect(read, `step ${step}`).toEqual(expected);
      }
    },
  );
});
