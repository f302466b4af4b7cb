import { ensureSyntaxTree, Language, syntaxTree } from '@codemirror/language';
import { EditorState, Text, type StateField } from '@codemirror/state';
import type { Tree } from '@lezer/common';
import { describe, expect, it } from 'vitest';
import { generateMarkdown } from '../../../bench/editor/generate';
import {
  extractHeadings,
  HeadingReading,
  headingsFromSites,
  scanHeadingSites,
} from '../../base/markdown';
import {
  generateDocument,
  headingSummary,
  remarkTopLevelHeadings,
  seededRandom,
} from '../../base/markdown/testDocuments';
import { unparsedRanges } from './chunkedParser';
import { editorMarkdown } from './markdownSupport';
import {
  editorHeadingSites,
  headingScansField,
  headingSitesOf,
  HeadingScans,
  keepHeadingReading,
  wholeTreeSites,
} from './outlineHeadings';

const extensions = editorMarkdown();

/**
 * The outline read from the editor's whole-document syntax tree of `text`.
 * (The tree is the parse's own: a state holds the tree its first slice of
 * parsing got done, which on a busy machine need not be all of it.)
 */
function treeOutline(text: string): string[] {
  const state = EditorState.create({ doc: text, extensions });
  const tree = ensureSyntaxTree(state, state.doc.length, 1e9)!;
  expect(tree.length).toBe(text.length);
  return headingSummary(headingsFromSites(headingSitesOf(state.doc, tree)));
}

describe('the outline read from the editor', () => {
  it.each([
    ['para\n\n    ```\n    code\n\n# After', ['1 6 After']],
    ['````\n```\n# in\n````\n# out', ['1 5 out']],
    ['---\ntitle: x\n---\n# First\ntext\n---\n', ['1 4 First', '2 5 text']],
    ['---\ntitle: x\n...\nSetext\nheading\n===', ['1 4 Setext heading']],
    ['> # quoted\n- # listed\n\n## Top ##', ['2 4 Top']],
  ])('takes the top-level headings of %j from the syntax tree', (text, expected) => {
    expect(treeOutline(text)).toEqual(expected);
  });

  it('scans a document it has no syntax tree for', () => {
    const text = '---\ntitle: x\n---\nTitle\n---\n\n```\n# no\n```\n# Yes';
    const state = EditorState.create({ doc: text });
    expect(syntaxTree(state).length).toBe(0);
    expect(headingSummary(headingsFromSites(editorHeadingSites(state)))).toEqual([
      '2 4 Title',
      '1 10 Yes',
    ]);
  });
});

// Where the two parsers read the same text differently, the comparison
// leaves it out of the documents (`generateDocument` with neither tables nor
// lazy lines): the editor's parser reads a "---" or "===" line under a table
// as a setext heading over the table, where GitHub's rules end the table
// (remark: a table and a thematic break); and it does not let an ordered
// list item that starts at another number than 1 interrupt a paragraph that
// the line would continue lazily (in a quote or list item), where remark and
// CommonMark's reference parser start the list.
describe('the editor outline against remark on generated documents', { timeout: 60_000 }, () => {
  it('finds the same top-level headings', () => {
    const random = seededRandom(77);
    for (let index = 0; index < 400; index += 1) {
      const text = generateDocument(random, 14, { tables: false, lazy: false });
      expect(treeOutline(text), `document ${index}: ${JSON.stringify(text)}`).toEqual(
        remarkTopLevelHeadings(text),
      );
    }
  });
});

// The view parses a large document around what is on screen: text far
// above it is skipped and the text below it not parsed yet. The outline
// still lists every heading, from the scanner where the tree has none.
interface ParseContextInternals {
  readonly tree: Tree;
  updateViewport(viewport: { from: number; to: number }): boolean;
  work(budgetMs: number, upto?: number): boolean;
}
const languageState = (Language as unknown as { state: StateField<{ context: unknown }> }).state;

describe('the outline of a large document parsed in part', { timeout: 60_000 }, () => {
  it('equals the scanner’s outline of the whole text', () => {
    // Generated documents below the viewport: their unclosed fences may run
    // to the end, where no chunk can be cut.
    const random = seededRandom(5);
    const parts = [generateMarkdown(250_000)];
    for (let i = 0; i < 60; i += 1) parts.push(generateDocument(random, 10));
    const text = parts.join('\n\n');

    const state = EditorState.create({ doc: text, extensions });
    const context = state.field(languageState).context as ParseContextInternals;
    const from = 150_000;
    context.updateViewport({ from, to: from + 4000 });
    context.work(1e9, from + 4000);
    const tree = context.tree;
    expect(unparsedRanges(tree).length, 'text above the viewport is skipped').toBeGreaterThan(0);
    expect(tree.length, 'text below is not parsed yet').toBeLessThan(text.length);

    const sites = headingSitesOf(state.doc, tree);
    expect(headingSummary(headingsFromSites(sites))).toEqual(headingSummary(extractHeadings(text)));
  });
});

describe('the outline of a large document after edits', { timeout: 60_000 }, () => {
  // Edits that make and unmake headings, open and close fences (which change
  // the blocks below them), and move everything after them by whole lines.
  const insertions = ['# New heading\n', '#', '```\n', '\n', 'Under\n===\n', ' text', '\n\n## B\n'];

  it('reads only what the parser made anew, and equals a reading of the whole tree', () => {
    const random = seededRandom(31);
    const parts = [generateMarkdown(200_000)];
    for (let i = 0; i < 20; i += 1) parts.push(generateDocument(random, 8));
    let state = EditorState.create({ doc: parts.join('\n\n'), extensions });
    for (let step = 0; step < 120; step += 1) {
      const length = state.doc.length;
      const at = random(length);
      const changes =
        random(10) < 7
          ? { from: at, insert: insertions[random(insertions.length)] }
          : { from: at, to: Math.min(length, at + 1 + random(40)) };
      state = state.update({ changes }).state;
      // The view parses around what is on screen: here, the edit.
      const context = state.field(languageState).context as ParseContextInternals;
      const from = Math.max(0, at - 2000);
      context.updateViewport({ from, to: Math.min(state.doc.length, at + 2000) });
      context.work(1e9, Math.min(state.doc.length, at + 2000));
      const tree = context.tree;
      const label = `step ${step}: ${JSON.stringify(changes)}`;
      expect(headingSitesOf(state.doc, tree), label).toEqual(wholeTreeSites(state.doc, tree));
    }
  });

  it('gives the same site objects again for the pieces an edit in a paragraph left in place', () => {
    const text = generateMarkdown(200_000);
    let state = EditorState.create({ doc: text, extensions });
    const parseAround = (at: number) => {
      const context = state.field(languageState).context as ParseContextInternals;
      context.updateViewport({ from: Math.max(0, at - 2000), to: at + 2000 });
      context.work(1e9, at + 2000);
      return context.tree;
    };
    const at = text.indexOf('## Section 40:');
    const scans = new HeadingScans(); // the editor's, kept from one reading to the next
    const before = headingSitesOf(state.doc, parseAround(at), scans);
    // A word typed into the paragraph under the heading: no line moves.
    const typedAt = text.indexOf('\n\n', at) + 10;
    state = state.update({ changes: { from: typedAt, insert: 'word ' } }).state;
    const after = headingSitesOf(state.doc, parseAround(typedAt), scans);
    expect(after).toEqual(before);
    const same = after.filter((site, index) => site === before[index]).length;
    // The first piece is read every time (front matter), and the piece typed in.
    expect(same).toBeGreaterThan(after.length - 20);
  });
});

describe('scans of lines an edit only moved', () => {
  it('give what a fresh scan gives, also after edits inside the lines', () => {
    const scans = new HeadingScans();
    const base = Text.of(generateMarkdown(60_000).split('\n'));
    const fresh = (doc: Text, first: number) =>
      scanHeadingSites(doc.iterLines(first, doc.lines + 1), first);
    const sectionAt = base.toString().indexOf('## Section 7');
    const edits: { name: string; doc: Text; first: number }[] = [
      { name: 'as scanned', doc: base, first: 40 },
      {
        name: 'moved down by lines added above',
        doc: base.replace(0, 0, Text.of(['new', 'lines', ''])),
        first: 43,
      },
      {
        name: 'moved up by a line removed above',
        doc: base.replace(0, base.line(2).from, Text.empty),
        first: 39,
      },
      {
        name: 'a heading renamed inside, same length',
        doc: base.replace(sectionAt + 3, sectionAt + 10, Text.of(['Sectiox'])),
        first: 40,
      },
      {
        name: 'a heading turned into text inside',
        doc: base.replace(sectionAt, sectionAt + 3, Text.empty),
        first: 40,
      },
    ];
    for (const { name, doc, first } of edits) {
      expect(scans.scanLines(doc, first, doc.lines), name).toEqual(fresh(doc, first));
      expect(scans.scanLines(doc, first, doc.lines), `${name}, again`).toEqual(fresh(doc, first));
    }
  });
});

describe('the rest of a document below an edit, after a whole reading of it', () => {
  const fresh = (doc: Text, first: number) =>
    scanHeadingSites(doc.iterLines(first, doc.lines + 1), first);
  /** A finished reading of `doc`'s text that counts the lines it answers for. */
  const keptReadingOf = (doc: Text) => {
    const reading = new HeadingReading(doc.toString());
    while (!reading.step(50));
    const answered: number[] = [];
    return {
      answered,
      sitesFrom(line: number) {
        const sites = reading.sitesFrom(line);
        if (sites) answered.push(line);
        return sites;
      },
    };
  };
  const base = Text.of(generateMarkdown(80_000).split('\n'));
  // The line of a section's heading: every block above it has ended there.
  // (Each case reads from another section: the recent scans keep what was read.)
  const sectionLine = (n: number) =>
    base.lineAt(base.toString().indexOf(`## Section ${n}:`)).number;
  const restLine = sectionLine(9);
  // One editor's scans for the whole block, as its outline would use them.
  const scans = new HeadingScans();

  it.each([
    ['lines added above', base.replace(0, 0, Text.of(['new', 'lines', ''])), 2, 10],
    ['a character typed above', base.replace(200, 200, Text.of(['x'])), 0, 11],
    ['a line removed above', base.replace(0, base.line(2).from, Text.empty), -1, 12],
  ])('is taken from the reading, moved: %s', (_name, doc, shift, section) => {
    const reading = keptReadingOf(base);
    scans.keepReading(base, reading);
    const first = sectionLine(section) + shift;
    expect(scans.scanLines(doc, first, doc.lines)).toEqual(fresh(doc, first));
    expect(reading.answered).toEqual([sectionLine(section)]);
  });

  it('is taken from the reading when only an empty last line is left out', () => {
    const doc = base.replace(100, 100, Text.of(['z']));
    expect(doc.line(doc.lines).length, 'the text ends with a line break').toBe(0);
    const reading = keptReadingOf(base);
    scans.keepReading(base, reading);
    const first = sectionLine(13);
    expect(scans.scanLines(doc, first, doc.lines - 1)).toEqual(
      scanHeadingSites(doc.iterLines(first, doc.lines), first),
    );
    expect(reading.answered).toEqual([first]);
  });

  it.each([
    [
      'the lines differ from the read ones',
      base.replace(base.length - 5, base.length, Text.of(['changed'])),
    ],
    ['the lines are not the text’s last', base.replace(0, 0, Text.of(['x', '']))],
  ])('is scanned when %s', (name, doc) => {
    const reading = keptReadingOf(base);
    scans.keepReading(base, reading);
    const first = restLine + 1;
    const last = name.includes('last') ? doc.lines - 3 : doc.lines;
    expect(scans.scanLines(doc, first, last)).toEqual(
      scanHeadingSites(doc.iterLines(first, last + 1), first),
    );
    expect(reading.answered).toEqual([]);
  });

  it('is scanned where the reading had a block open', () => {
    const reading = keptReadingOf(base);
    scans.keepReading(base, reading);
    // Inside a list: the scanner reading from the top still had the list open there.
    const inList = base.lineAt(base.toString().indexOf('- ', base.line(restLine).from)).number + 1;
    const doc = base.replace(0, 0, Text.of(['y', '']));
    expect(scans.scanLines(doc, inList + 1, doc.lines)).toEqual(fresh(doc, inList + 1));
    expect(reading.answered).toEqual([]);
  });
});

describe('heading scans of two editors', () => {
  it("keep each editor's reading for that editor", () => {
    // Two editors showing the same long text: the reading kept for the
    // first answers the first's scan of its last lines, whatever the second
    // scanned in between.
    const text = generateMarkdown(80_000);
    const stateOf = () => EditorState.create({ doc: text, extensions: [headingScansField] });
    const [first, second] = [stateOf(), stateOf()];
    const reading = new HeadingReading(text);
    while (!reading.step(50));
    const answered: number[] = [];
    keepHeadingReading(first, {
      sitesFrom(line) {
        answered.push(line);
        return reading.sitesFrom(line);
      },
    });
    const from = first.doc.lineAt(text.indexOf('## Section 9:')).number;
    const fresh = scanHeadingSites(first.doc.iterLines(from, first.doc.lines + 1), from);

    expect(second.field(headingScansField).scanLines(second.doc, from, second.doc.lines)).toEqual(
      fresh,
    );
    expect(answered, "the second editor's scan").toEqual([]);
    expect(first.field(headingScansField).scanLines(first.doc, from, first.doc.lines)).toEqual(
      fresh,
    );
    expect(answered, "the first editor's scan").toEqual([from]);
  });
});
