import { describe, expect, it } from 'vitest';
import { registerTabEditor, tabViewState } from './tabEditors';
import { stubEditor } from './testEditor';
import { isValidViewState, rebaseViewState } from './viewState';
import type { DocumentViewState } from '../editor';

const at = (anchor: number, head = anchor, scrollAnchor = 0): DocumentViewState => ({
  anchor,
  head,
  scrollAnchor,
  scrollOffset: 12.5,
  scrollLeft: 3,
});

describe('rebaseViewState', () => {
  it('moves positions after an insertion and keeps those before it', () => {
    const oldText = 'hello world';
    const newText = 'hello brave world';
    expect(rebaseViewState(at(8), oldText, newText).anchor).toBe(14);
    expect(rebaseViewState(at(3), oldText, newText).anchor).toBe(3);
  });

  it('keeps every position when only CRLF became LF', () => {
    const oldText = 'a\r\nbc\r\nd';
    const newText = 'a\nbc\nd';
    expect(rebaseViewState(at(2, 4, 5), oldText, newText)).toEqual(at(2, 4, 5));
  });

  it('limits a position inside a shrunk region to the region’s new end', () => {
    // "0123456789" → "01X89": region 2..8 becomes 2..3
    const mapped = rebaseViewState(at(6), '0123456789', '01X89');
    expect(mapped.anchor).toBe(3);
  });

  it('limits positions past the old end before mapping', () => {
    expect(rebaseViewState(at(500), 'abc', 'abcdef').anchor).toBe(6);
  });

  it('moves the table of a focused cell with the text, keeping the cell and its caret', () => {
    const cell = { table: 7, row: 1, col: 0, offset: 1 };
    const mapped = rebaseViewState(
      { ...at(7), tableCell: cell },
      'intro\n\n| a |',
      'new\nintro\n\n| a |',
    );
    expect(mapped.tableCell).toEqual({ ...cell, table: 11 });
  });

  it('keeps the scroll distances', () => {
    const mapped = rebaseViewState(at(1), 'ab', 'xab');
    expect(mapped.scrollOffset).toBe(12.5);
    expect(mapped.scrollLeft).toBe(3);
  });
});

describe('isValidViewState', () => {
  it.each([
    ['a complete state', at(1, 2, 0), true],
    ['a negative scrollOffset', { ...at(1), scrollOffset: -1 }, false],
    ['a fractional anchor', { ...at(1), anchor: 1.5 }, false],
    ['an infinite scrollLeft', { ...at(1), scrollLeft: Infinity }, false],
    ['a missing head', { anchor: 1, scrollAnchor: 0, scrollOffset: 0, scrollLeft: 0 }, false],
    ['null', null, false],
  ])('%s is valid: %s', (_name, value, expected) => {
    expect(isValidViewState(value)).toBe(expected);
  });
});

describe('view states of mounted editors', () => {
  it('answers from the registered editor and nothing without one', () => {
    expect(tabViewState('t1')).toBeUndefined();
    const unregister = registerTabEditor('t1', stubEditor({ getViewState: () => at(4) }));
    expect(tabViewState('t1')?.anchor).toBe(4);
    unregister();
    expect(tabViewState('t1')).toBeUndefined();
  });

  it('keeps a remounted editor when the older editor cleans up late', () => {
    const unregisterOld = registerTabEditor('t2', stubEditor({ getViewState: () => at(1) }));
    registerTabEditor('t2', stubEditor({ getViewState: () => at(2) }));
    unregisterOld();
    expect(tabViewState('t2')?.anchor).toBe(2);
  });
});
