import { EditorState } from '@codemirror/state';
import { describe, expect, it } from 'vitest';
import { linkDefinitions, readDocumentFacts, updateDocumentFacts } from './documentFacts';

/** The facts after replacing `from`-`to` of `doc` by `insert`, updated from those before. */
function afterEdit(doc: string, from: number, to: number, insert: string) {
  const state = EditorState.create({ doc });
  const facts = readDocumentFacts(state.doc);
  const tr = state.update({ changes: { from, to, insert } });
  return {
    kept: facts,
    updated: updateDocumentFacts(facts, state.doc, tr.state.doc, tr.changes),
    whole: readDocumentFacts(tr.state.doc),
  };
}

const long = 'word '.repeat(4000);

describe('document facts after an edit', () => {
  it.each([
    ['a reference typed in a short line', 'a\n\n[^n]: note', 1, 1, '[^n]'],
    ['a reference typed deep in a long line', `${long}\n\n[^n]: note`, 15000, 15000, '[^n]'],
    [
      'a reference broken deep in a long line',
      `${long}[^n]${long}\n\n[^n]: note`,
      20002,
      20003,
      '',
    ],
    ['a definition made by a colon', `[x] ${long}`, 3, 3, ':'],
    ['a definition made at the start of a long line', `x]: https://a ${long}`, 0, 0, '['],
    ['front matter closed', '---\ntitle: t\n--', 15, 15, '-'],
  ])('are read again for %s', (_name, doc, from, to, insert) => {
    const { updated, whole } = afterEdit(doc, from, to, insert);
    expect(updated).toEqual(whole);
  });

  it.each([
    ['a short line', 'text\n\n[^n]: note', 2, 2, 'x'],
    ['a long line far from its reference', `${long}[^n]${long}\n\n[^n]: note`, 100, 100, 'x'],
  ])('are kept for typing in %s', (_name, doc, from, to, insert) => {
    const { kept, updated } = afterEdit(doc, from, to, insert);
    expect(updated).toBe(kept);
  });
});

describe('link definitions', () => {
  // The labels a text defines, each with its destination.
  it.each([
    [
      'a paragraph of definitions',
      '[a]: /1\n[b]: <2> "t"\n\n[c]: /3',
      { a: '/1', b: '2', c: '/3' },
    ],
    [
      'under a heading, a rule and a closed fence',
      '# H\n[a]: /1\n***\n[b]: /2\n```\n```\n[c]: /3',
      { a: '/1', b: '/2', c: '/3' },
    ],
    ['under a paragraph line', 'Foo\n[a]: /1\n\nBar\n[b]: /2\n[c]: /3', {}],
    ['in fenced and indented code', '```\n[a]: /1\n```\n\n    [b]: /2\n~~~\n[c]: /3', {}],
    ['in the front matter', '---\nt: 1\n[a]: /1\n---\n[b]: /2', { b: '/2' }],
    ['with something glued to an angle destination', '[a]: <1>(2)\n[b]: <3>x', {}],
    ['later for the same label', '[a]: /1\n\n[A]: /2', { a: '/2' }],
    [
      'in block quotes',
      '> [a]: /1\n> [b]: /2\n\n> > [c]: /3\n>\n> [d]: /4',
      {
        a: '/1',
        b: '/2',
        c: '/3',
        d: '/4',
      },
    ],
    [
      'at the start of list items',
      '- [a]: /1\n1. [b]: /2\n   * [c]: /3',
      {
        a: '/1',
        b: '/2',
        c: '/3',
      },
    ],
    ['under a quoted paragraph line, lazily or not', '> Foo\n> [a]: /1\n\n> Bar\n[b]: /2', {}],
    ['under a list item line', '- Foo\n  [a]: /1', {}],
  ])('are read %s', (_name, text, expected) => {
    const urls = Object.fromEntries(
      [...linkDefinitions(text)].map(([label, definition]) => [label, definition.url]),
    );
    expect(urls).toEqual(expected);
  });
});
