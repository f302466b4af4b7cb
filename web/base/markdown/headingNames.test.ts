import { describe, expect, it } from 'vitest';
import { HeadingNamer, type CleanedText } from './headingNames';
import { cleanHeadingText, headingSlug } from './headings';
import { seededRandom } from './testDocuments';

function clean(written: string): CleanedText {
  const text = cleanHeadingText(written);
  return { text, slug: text === '' ? '' : headingSlug(text) };
}

/** The names of `written` from a namer that has named nothing before. */
const fresh = (written: string[]) => new HeadingNamer(clean).name(written);

describe('HeadingNamer', () => {
  // Each list is named right after the one before it by one namer.
  const sequence: [string, string[], string[]][] = [
    ['a first list', ['A', 'A', 'A 1', '...', ''], ['a', 'a-1', 'a-1-1', 'section', '']],
    [
      'one text changed to a free slug',
      ['A', 'B', 'A 1', '...', ''],
      ['a', 'b', 'a-1', 'section', ''],
    ],
    [
      'back to a slug a later heading took',
      ['A', 'A', 'A 1', '...', ''],
      ['a', 'a-1', 'a-1-1', 'section', ''],
    ],
    [
      'a text whose anchor others tried',
      ['A', 'A', 'C', '...', ''],
      ['a', 'a-1', 'c', 'section', ''],
    ],
    ['a dropped text named', ['A', 'A', 'C', '...', 'D'], ['a', 'a-1', 'c', 'section', 'd']],
    ['a named text dropped', ['A', 'A', 'C', '**', 'D'], ['a', 'a-1', 'c', '', 'd']],
    [
      "the first taking a later one's anchor",
      ['D', 'A', 'C', '**', 'D'],
      ['d', 'a', 'c', '', 'd-1'],
    ],
    ['one heading more', ['D', 'A', 'C', '**', 'D', 'a'], ['d', 'a', 'c', '', 'd-1', 'a-1']],
    ['nothing', [], []],
  ];

  it('names each list as a namer that saw nothing before does', () => {
    const namer = new HeadingNamer(clean);
    for (const [name, written, anchors] of sequence) {
      const names = namer.name(written);
      expect(names, name).toEqual(fresh(written));
      expect(
        names.map((n) => n?.anchor ?? ''),
        name,
      ).toEqual(anchors);
    }
  });

  it(
    'names like a fresh namer after random one-text edits among colliding slugs',
    { timeout: 60_000 },
    () => {
      const random = seededRandom(11);
      const texts = [
        'a-1-1',
        'a 1 1',
        'a',
        'A',
        'a 1',
        'a-1',
        'a-2',
        'b',
        'b-1',
        '',
        '**',
        '...',
        'section',
        'section 1',
        'c',
      ];
      const namer = new HeadingNamer(clean);
      let written = Array.from({ length: 12 }, () => texts[random(texts.length)]);
      for (let step = 0; step < 2000; step += 1) {
        written = [...written];
        if (random(20) === 0)
          written.splice(random(written.length + 1), 0, texts[random(texts.length)]);
        else written[random(written.length)] = texts[random(texts.length)];
        // The deep comparison and its message are built only for a step that
        // differs: two thousand of them made the test miss its time on a
        // loaded machine.
        const names = namer.name(written);
        const expected = fresh(written);
        if (JSON.stringify(names) !== JSON.stringify(expected))
          expect(names, `step ${step}: ${JSON.stringify(written)}`).toEqual(expected);
      }
    },
  );

  it('cleans only the changed text again when no other heading depends on it', () => {
    const calls: string[] = [];
    const namer = new HeadingNamer((written) => {
      calls.push(written);
      return clean(written);
    });
    const written = Array.from({ length: 1000 }, (_, i) => `Heading ${i}`);
    namer.name(written);
    calls.length = 0;
    written[500] = 'Heading 500 typed';
    expect(namer.name(written)[500]).toEqual({
      text: 'Heading 500 typed',
      anchor: 'heading-500-typed',
    });
    expect(calls).toEqual(['Heading 500 typed']);
    calls.length = 0;
    namer.name(written);
    expect(calls).toEqual([]);
  });

  it('names in steps as in one go, and keeps the list it named only once done', () => {
    const random = seededRandom(5);
    const texts = ['a', 'A', 'a 1', 'a-1', 'b', '', '**', 'section', 'c'];
    const written = Array.from({ length: 3000 }, () => texts[random(texts.length)]);
    const calls: string[] = [];
    const namer = new HeadingNamer((text) => {
      calls.push(text);
      return clean(text);
    });
    namer.name(['before']);
    const naming = namer.nameInSteps(written);
    let steps = 1;
    let names = naming.step(0);
    while (names === null) {
      // Meanwhile the namer still answers from the list it named before.
      calls.length = 0;
      expect(namer.name(['before'])).toEqual([{ text: 'before', anchor: 'before' }]);
      expect(calls).toEqual([]);
      names = naming.step(0);
      steps += 1;
    }
    expect(steps).toBeGreaterThan(5);
    expect(names).toEqual(fresh(written));
    // The list named in steps is now the one remembered: naming it again cleans nothing.
    calls.length = 0;
    expect(namer.name(written)).toEqual(names);
    expect(calls).toEqual([]);
  });

  it('answers a finished naming again without forgetting a list named after it', () => {
    const calls: string[] = [];
    const namer = new HeadingNamer((text) => {
      calls.push(text);
      return clean(text);
    });
    const naming = namer.nameInSteps(['A', 'A']);
    expect(naming.step(Infinity)).toEqual([
      { text: 'A', anchor: 'a' },
      { text: 'A', anchor: 'a-1' },
    ]);
    namer.name(['B']);
    expect(naming.step(Infinity)).toEqual([
      { text: 'A', anchor: 'a' },
      { text: 'A', anchor: 'a-1' },
    ]);
    calls.length = 0;
    expect(namer.name(['B'])).toEqual([{ text: 'B', anchor: 'b' }]);
    expect(calls).toEqual([]);
  });
});
