// @vitest-environment jsdom
import { ensureSyntaxTree } from '@codemirror/language';
import { history, undo } from '@codemirror/commands';
import { EditorSelection, EditorState, StateEffect } from '@codemirror/state';
import { EditorView } from '@codemirror/view';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { setLocale } from '../../base/messages';
import { editorMarkdown, flushPendingEditorChanges } from '../core';
import { stubLayoutForEditorTests } from '../testSupport';
import { cellDisplayHtml, editingText } from './cellDisplay';
import { applyTableAction } from './tableActions';
import { columnAtOffset } from './tableAtCaret';
import { parseTableText, readCellAlign, serializeTable, type TableData } from './tableData';
import { emptyTableMarkdown, insertTable } from './insertTable';
import { runTableAction } from './runTableAction';
import { nextTableCell, previousTableCell } from './sourceNavigation';
import { tableSelectionFilter } from './selectionFilter';
import { selectedTableCellsText } from './copyCells';

stubLayoutForEditorTests();
beforeAll(() => setLocale('en'));

const roundTrip = (markdown: string) => {
  const data = parseTableText(markdown);
  return serializeTable(data.header, data.rows, data.aligns);
};

describe('parsing and writing tables', () => {
  it.each([
    ['escaped pipe inside a cell', '| a\\|b | c |\n| --- | --- |\n| 1 | 2 |', [['a|b', 'c']]],
    ['escaped trailing pipe stays in the last cell', '| a | b\\|\n| --- | --- |', [['a', 'b|']]],
    ['line break as <br>', '| a<br>b | c |\n| --- | --- |', [['a<br>b', 'c']]],
    [
      'no outer pipes',
      'a | b\n--- | ---\nc | d',
      [
        ['a', 'b'],
        ['c', 'd'],
      ],
    ],
    ['other backslashes stay', '| a\\*b | c |\n| --- | --- |', [['a\\*b', 'c']]],
  ])('%s', (_name, markdown, expected) => {
    const data = parseTableText(markdown);
    expect([data.header, ...data.rows].slice(0, expected.length)).toEqual(expected);
  });

  it.each([
    ['pipes escaped again', '| a\\|b | c |\n| --- | --- |\n| 1 | 2 |'],
    ['trailing escaped pipe', '| a | b\\| |\n| --- | --- |'],
    ['line breaks', '| a<br>b | c |\n| :---: | ---: |\n| x | y |'],
    [
      'markers kept as text',
      '| <!--vorlane-align:right-->42 | <!--vorlane-align:Right-->x |\n| --- | --- |',
    ],
  ])('round trip keeps the normal form: %s', (_name, markdown) => {
    expect(roundTrip(markdown)).toBe(markdown);
  });

  it.each([
    [
      'short rows are padded',
      '| a | b | c |\n|---|---|---|\n| 1 |',
      '| a | b | c |\n| --- | --- | --- |\n| 1 |  |  |',
    ],
    [':---- becomes ---', '| a |\n| :---- |', '| a |\n| --- |'],
    ['alignments', '| a | b | c |\n|:-:|--:|:--|', '| a | b | c |\n| :---: | ---: | --- |'],
    [
      'no delimiter row: no alignments, second line is a body row',
      '| a | b |\n| c | d |',
      '| a | b |\n| --- | --- |\n| c | d |',
    ],
    [
      'ragged rows wider than the header',
      '| a |\n| --- |\n| 1 | 2 |',
      '| a |  |\n| --- | --- |\n| 1 | 2 |',
    ],
    ['lone pipes', '|\n|', '|  |\n| --- |\n|  |'],
  ])('%s', (_name, markdown, expected) => {
    expect(roundTrip(markdown)).toBe(expected);
  });

  it('gives an empty table for fewer than two lines', () => {
    expect(parseTableText('| a | b |')).toEqual({ header: [], rows: [], aligns: [] });
    expect(parseTableText('')).toEqual({ header: [], rows: [], aligns: [] });
  });

  it('writes pipes and typed line breaks escaped', () => {
    expect(serializeTable(['a|b', 'x\ny'], [['1\r\n2', '']], ['left', 'right'])).toBe(
      '| a\\|b | x<br>y |\n| --- | ---: |\n| 1<br>2 |  |',
    );
  });

  it.each([
    ['<!--vorlane-align:right-->42', 'right', '42'],
    ['  <!--vorlane-align:center-->  x ', 'center', 'x'],
    ['<!--vorlane-align:Right-->x', null, '<!--vorlane-align:Right-->x'],
    ['<!--vorlane-align:middle-->x', null, '<!--vorlane-align:middle-->x'],
    ['a <!--vorlane-align:left-->', null, 'a <!--vorlane-align:left-->'],
  ])('alignment marker of %j', (text, align, content) => {
    expect(readCellAlign(text)).toEqual({ align, content });
  });

  it('makes empty tables of the asked size, at least 1 × 1', () => {
    expect(emptyTableMarkdown(2, 2)).toBe('|  |  |\n| --- | --- |\n|  |  |');
    expect(emptyTableMarkdown(1, 1)).toBe('|  |\n| --- |');
    expect(emptyTableMarkdown(0, -3)).toBe('|  |\n| --- |');
  });
});

describe('table operations', () => {
  const table = (): TableData => ({
    header: ['h1', 'h2'],
    rows: [
      ['a1', 'a2'],
      ['b1', 'b2'],
    ],
    aligns: ['left', 'right'],
  });
  const rowsOf = (data: TableData) => [data.header, ...data.rows];

  it.each([
    [
      'row-above on the header',
      0,
      0,
      [
        ['', ''],
        ['h1', 'h2'],
        ['a1', 'a2'],
        ['b1', 'b2'],
      ],
      { row: 0, col: 0 },
    ],
    [
      'row-above on a body row',
      2,
      1,
      [
        ['h1', 'h2'],
        ['a1', 'a2'],
        ['', ''],
        ['b1', 'b2'],
      ],
      { row: 2, col: 1 },
    ],
    [
      'row-below on the header',
      0,
      1,
      [
        ['h1', 'h2'],
        ['', ''],
        ['a1', 'a2'],
        ['b1', 'b2'],
      ],
      { row: 1, col: 1 },
    ],
    [
      'row-below on the last row',
      2,
      0,
      [
        ['h1', 'h2'],
        ['a1', 'a2'],
        ['b1', 'b2'],
        ['', ''],
      ],
      { row: 3, col: 0 },
    ],
    [
      'row-delete on the header promotes the first row',
      0,
      0,
      [
        ['a1', 'a2'],
        ['b1', 'b2'],
      ],
      { row: 0, col: 0 },
    ],
    [
      'row-delete on the last row',
      2,
      0,
      [
        ['h1', 'h2'],
        ['a1', 'a2'],
      ],
      { row: 1, col: 0 },
    ],
    [
      'col-left',
      1,
      0,
      [
        ['', 'h1', 'h2'],
        ['', 'a1', 'a2'],
        ['', 'b1', 'b2'],
      ],
      { row: 1, col: 0 },
    ],
    [
      'col-right on the last column',
      1,
      1,
      [
        ['h1', 'h2', ''],
        ['a1', 'a2', ''],
        ['b1', 'b2', ''],
      ],
      { row: 1, col: 2 },
    ],
    ['col-delete on the last column', 0, 1, [['h1'], ['a1'], ['b1']], { row: 0, col: 0 }],
  ])('%s', (name, row, col, rows, focus) => {
    const before = table();
    // Each case is named after its action.
    const result = applyTableAction(before, row, col, name.split(' ')[0]);
    expect(result).not.toBeNull();
    expect(rowsOf(result!.data)).toEqual(rows);
    expect(result!.focus).toEqual(focus);
    expect(before).toEqual(table());
  });

  it('keeps alignments in step with inserted and deleted columns', () => {
    expect(applyTableAction(table(), 0, 1, 'col-left')!.data.aligns).toEqual([
      'left',
      'left',
      'right',
    ]);
    expect(applyTableAction(table(), 0, 0, 'col-delete')!.data.aligns).toEqual(['right']);
    expect(applyTableAction(table(), 1, 0, 'align-center')!.data.aligns).toEqual([
      'center',
      'right',
    ]);
  });

  it.each([
    [
      'row-delete on a header without body rows',
      { header: ['a'], rows: [], aligns: [] },
      0,
      0,
      'row-delete',
    ],
    [
      'col-delete on a one-column table',
      { header: ['a'], rows: [['b']], aligns: [] },
      1,
      0,
      'col-delete',
    ],
    ['delete (handled apart)', { header: ['a'], rows: [], aligns: [] }, 0, 0, 'delete'],
    ['an unknown action', { header: ['a'], rows: [], aligns: [] }, 0, 0, 'sideways'],
  ])('does nothing for %s', (_name, data, row, col, action) => {
    expect(applyTableAction(data as TableData, row, col, action)).toBeNull();
  });

  it('pads ragged data before acting', () => {
    const result = applyTableAction(
      { header: ['a', 'b', 'c'], rows: [['1']], aligns: [] },
      1,
      2,
      'align-right',
    );
    expect(result!.data).toEqual({
      header: ['a', 'b', 'c'],
      rows: [['1', '', '']],
      aligns: ['left', 'left', 'right'],
    });
  });
});

describe('cell display', () => {
  it.each([
    ['[x](vbscript:y)', 'x'],
    ['[x](JavaScript:alert(1))', 'x)'],
    ['[x](data:text/html,hi)', 'x'],
    ['[x](b.md)', '<a class="md-table-link" data-href="b.md">x</a>'],
    [
      '[x](https://a.b/?q=1&r=2)',
      '<a class="md-table-link" data-href="https://a.b/?q=1&amp;r=2">x</a>',
    ],
    ['<script>alert(1)</script>', '&lt;script&gt;alert(1)&lt;/script&gt;'],
    ['<b onclick="x()">b</b>', '<b>b</b>'],
    ['a<br>b', 'a<br>b'],
    ['`a|<b>`', '<code>a|&lt;b&gt;</code>'],
    ['**s** *e* ~~d~~ ==m==', '<strong>s</strong> <em>e</em> <del>d</del> <mark>m</mark>'],
    ['snake_case_name', 'snake_case_name'],
    ['\\<b>x', '\\&lt;b&gt;x'],
  ])('%s', (content, html) => {
    expect(cellDisplayHtml(content, null)).toBe(html);
  });

  it('edits "<br>" (any case, with or without "/") as line breaks, except in code spans', () => {
    expect(editingText('a<br>b<BR/>c<br />d `x<br>y`')).toBe('a\nb\nc\nd `x<br>y`');
  });
});

describe('source-mode cell navigation and columns', () => {
  let view: EditorView | null = null;
  afterEach(() => {
    view?.destroy();
    view = null;
  });
  const doc = 'intro\n\n| a | bb |\n| --- | --- |\n| c | d |\n\nend';
  const make = (text: string, caret: number) => {
    view = new EditorView({
      state: EditorState.create({
        doc: text,
        selection: EditorSelection.cursor(caret),
        extensions: [editorMarkdown()],
      }),
      parent: document.body,
    });
    ensureSyntaxTree(view.state, view.state.doc.length, 5000);
    return view;
  };
  const lineCol = (v: EditorView) => {
    const head = v.state.selection.main.head;
    const line = v.state.doc.lineAt(head);
    return [line.number, head - line.from];
  };

  it.each([
    ['Tab in the first cell goes to the second', 3, 2, true, [3, 5]],
    ['Tab in the last cell skips the delimiter row', 3, 7, true, [5, 1]],
    ['Tab right after a closing pipe', 3, 4, true, [3, 5]],
    ['Shift-Tab in the second cell goes to the first', 3, 6, false, [3, 1]],
    ["Shift-Tab in a body row's first cell skips the delimiter row", 5, 1, false, [3, 5]],
    ["Shift-Tab in the header's first cell has nowhere to go", 3, 1, false, null],
    ['Tab outside a table', 1, 2, true, null],
    ['Tab on the delimiter row', 4, 3, true, null],
  ])('%s', (_name, lineNumber, column, forward, expected) => {
    const probe = make(doc, 0);
    const at = probe.state.doc.line(lineNumber).from + column;
    probe.dispatch({ selection: EditorSelection.cursor(at) });
    const ran = (forward ? nextTableCell : previousTableCell)(probe);
    expect(ran).toBe(expected !== null);
    if (expected) expect(lineCol(probe)).toEqual(expected);
  });

  it.each([
    ['| a | b |', 0, 0],
    ['| a | b |', 3, 0],
    ['| a | b |', 4, 0],
    ['| a | b |', 5, 1],
    ['| a | b |', 9, 1],
    ['a | b', 4, 1],
    ['| a\\|x | b |', 5, 0],
  ])('column of caret in %j at %i is %i', (line, offset, col) => {
    expect(columnAtOffset(line, offset)).toBe(col);
  });

  it.each([
    [
      'tableAlignCenter right after the opening pipe of a cell',
      'align-center',
      3,
      5,
      '| a | bb |\n| --- | :---: |\n| c | d |',
    ],
    [
      'tableRowBelow on the header',
      'row-below',
      3,
      1,
      '| a | bb |\n| --- | --- |\n|  |  |\n| c | d |',
    ],
    [
      'tableColRight after the closing pipe (last cell)',
      'col-right',
      5,
      9,
      '| a | bb |  |\n| --- | --- | --- |\n| c | d |  |',
    ],
  ])('%s', (_name, action, lineNumber, column, table) => {
    const probe = make(doc, 0);
    probe.dispatch({
      selection: EditorSelection.cursor(probe.state.doc.line(lineNumber).from + column),
    });
    expect(runTableAction(probe, action)).toBe(true);
    expect(probe.state.doc.toString()).toBe(`intro\n\n${table}\n\nend`);
    expect(probe.state.selection.main.head).toBe(7);
  });

  it('does nothing on the delimiter row or outside a table', () => {
    const probe = make(doc, 0);
    expect(runTableAction(probe, 'row-below')).toBe(false);
    probe.dispatch({ selection: EditorSelection.cursor(probe.state.doc.line(4).from + 2) });
    expect(runTableAction(probe, 'row-below')).toBe(false);
    expect(probe.state.doc.toString()).toBe(doc);
  });

  it.each([
    [
      'after a text line, before a text line',
      'one\ntwo',
      3,
      'one\n\n|  |  |\n| --- | --- |\n|  |  |\n\ntwo',
    ],
    [
      'on an empty line before a blank line',
      'one\n\n\ntwo',
      4,
      'one\n|  |  |\n| --- | --- |\n|  |  |\n\ntwo',
    ],
    ['at the end of the document', 'one', 3, 'one\n\n|  |  |\n| --- | --- |\n|  |  |'],
  ])('inserts a table %s', (_name, text, caret, expected) => {
    const probe = make(text, caret);
    insertTable(probe, 2, 2);
    expect(probe.state.doc.toString()).toBe(expected);
  });
});

describe('table selection filter', () => {
  let view: EditorView | null = null;
  afterEach(() => {
    view?.destroy();
    view = null;
  });

  it.each([
    ['before the middle goes to the start', 9, 7],
    ['after the middle goes past the line feed', 30, 42],
    ['the start stays', 7, 7],
    ['outside stays', 2, 2],
  ])('a caret inside a table: %s', (_name, pos, expected) => {
    const text = 'intro\n\n| a | bb |\n| --- | --- |\n| c | d |\n\nend';
    view = new EditorView({
      state: EditorState.create({
        doc: text,
        extensions: [editorMarkdown(), tableSelectionFilter()],
      }),
      parent: document.body,
    });
    ensureSyntaxTree(view.state, text.length, 5000);
    view.dispatch({ selection: EditorSelection.cursor(pos) });
    expect(view.state.selection.main.head).toBe(expected);
  });
});

describe('table widget', () => {
  let view: EditorView | null = null;
  afterEach(() => {
    view?.destroy();
    view = null;
    document.body.replaceChildren();
  });

  const open = async (text: string) => {
    const { previewExtensions } = await import('../testSupport');
    view = new EditorView({
      state: EditorState.create({
        doc: text,
        extensions: [editorMarkdown(), previewExtensions({ filePath: null, readOnly: false })],
      }),
      parent: document.body,
    });
    ensureSyntaxTree(view.state, text.length, 5000);
    view.dispatch({});
    const root = view.contentDOM.querySelector<HTMLElement>('.md-table-widget');
    expect(root).not.toBeNull();
    vi.spyOn(view, 'posAtDOM').mockReturnValue(text.indexOf('|'));
    return { view, root: root! };
  };

  it('draws cells with their alignment and marker, and links only when safe', async () => {
    const { root } = await open(
      'x\n\n| a | [l](javascript:x) |\n| --- | ---: |\n| <!--vorlane-align:center-->m | [ok](b.md) |\n',
    );
    const cells = Array.from(root.querySelectorAll<HTMLElement>('th, td'));
    expect(cells.map((c) => c.style.textAlign)).toEqual(['left', 'right', 'center', 'right']);
    expect(cells[1].querySelector('a')).toBeNull();
    expect(cells[2].dataset.raw).toBe('m');
    expect(cells[2].dataset.cellAlign).toBe('center');
    expect(cells[3].querySelector<HTMLElement>('.md-table-link')?.dataset.href).toBe('b.md');
    expect(root.querySelectorAll('.md-table-toolbar-menu [data-action]')).toHaveLength(6);
  });

  // A preview window that leaves the table out (scrolled away, or a pass
  // that misses the table for a moment) keeps a table whose cell has the
  // focus, element and all, and lets any other table go.
  it.each([
    ['a cell has the focus', true, true],
    ['no cell has the focus', false, false],
  ])('a window without the table, while %s, keeps its element: %s', async (_name, focus, kept) => {
    const { setPreviewWindow } = await import('../preview');
    const text = 'x\n\n| a | b |\n| --- | --- |\n| c | d |\n\ny';
    const { view: v, root } = await open(text);
    const cell = root.querySelector<HTMLElement>('tbody td')!;
    if (focus) {
      cell.tabIndex = 0;
      cell.focus();
      expect(document.activeElement).toBe(cell);
    }
    v.dispatch({ effects: setPreviewWindow.of({ from: 0, to: 1 }) });
    expect(root.isConnected).toBe(kept);
    expect(v.contentDOM.querySelector('.md-table-widget') === root).toBe(kept);
  });

  // Two editors on one page show equal tables (a document open in the main
  // editor and a viewer): the focus in a cell of one keeps the table drawn
  // in that editor only. The other draws what its own pass finds.
  // Each table keeps its own drag: a drag selects cells of the table it
  // started in, ends at a mouse-up anywhere in the page, and a drag in
  // another editor's table leaves this one's selection alone.
  it('a drag selects cells of its own table and ends at a mouse-up anywhere', async () => {
    const text = 'x\n\n| a | b |\n| --- | --- |\n| c | d |\n\ny';
    const { root } = await open(text);
    const { previewExtensions } = await import('../testSupport');
    const other = new EditorView({
      state: EditorState.create({
        doc: text,
        extensions: [editorMarkdown(), previewExtensions({ filePath: null, readOnly: false })],
      }),
      parent: document.body,
    });
    try {
      ensureSyntaxTree(other.state, text.length, 5000);
      other.dispatch({});
      const otherRoot = other.contentDOM.querySelector<HTMLElement>('.md-table-widget')!;
      vi.spyOn(other, 'posAtDOM').mockReturnValue(text.indexOf('|'));
      const cellsOf = (r: HTMLElement) => Array.from(r.querySelectorAll<HTMLElement>('th, td'));
      const selected = (r: HTMLElement) =>
        cellsOf(r).map((c) => (c.classList.contains('md-table-cell-selected') ? 1 : 0));
      const mouse = (target: HTMLElement, type: string) =>
        target.dispatchEvent(new MouseEvent(type, { bubbles: true, cancelable: true, button: 0 }));

      mouse(cellsOf(root)[0], 'mousedown');
      mouse(cellsOf(root)[3], 'mouseover');
      expect(selected(root), 'dragged over the whole table').toEqual([1, 1, 1, 1]);
      mouse(document.body, 'mouseup');
      mouse(cellsOf(root)[1], 'mouseover');
      expect(selected(root), 'after the mouse-up').toEqual([1, 1, 1, 1]);

      mouse(cellsOf(otherRoot)[0], 'mousedown');
      mouse(cellsOf(otherRoot)[1], 'mouseover');
      expect(selected(otherRoot), "the other editor's drag").toEqual([1, 1, 0, 0]);
      expect(selected(root), "this editor's table meanwhile").toEqual([1, 1, 1, 1]);
    } finally {
      other.destroy();
    }
  });

  it('a window without the table drops it in an editor other than the focused one', async () => {
    const { setPreviewWindow } = await import('../preview');
    const text = 'x\n\n| a | b |\n| --- | --- |\n| c | d |\n\ny';
    const { root: focusedRoot } = await open(text);
    const { previewExtensions } = await import('../testSupport');
    const other = new EditorView({
      state: EditorState.create({
        doc: text,
        extensions: [editorMarkdown(), previewExtensions({ filePath: null, readOnly: false })],
      }),
      parent: document.body,
    });
    try {
      ensureSyntaxTree(other.state, text.length, 5000);
      other.dispatch({});
      const otherRoot = other.contentDOM.querySelector<HTMLElement>('.md-table-widget')!;
      expect(otherRoot).not.toBeNull();
      const cell = focusedRoot.querySelector<HTMLElement>('tbody td')!;
      cell.tabIndex = 0;
      cell.focus();
      expect(document.activeElement).toBe(cell);
      other.dispatch({ effects: setPreviewWindow.of({ from: 0, to: 1 }) });
      expect(otherRoot.isConnected).toBe(false);
      expect(other.contentDOM.querySelector('.md-table-widget')).toBeNull();
      expect(focusedRoot.isConnected).toBe(true);
    } finally {
      other.destroy();
    }
  });

  it('writes typed "|" and line breaks back, held for a save right after typing', async () => {
    const text = 'x\n\n| a | b |\n| --- | --- |\n| c | d |\n\ny';
    const { view: v, root } = await open(text);
    const cell = root.querySelector<HTMLElement>('tbody td')!;
    cell.dispatchEvent(new FocusEvent('focusin', { bubbles: true }));
    cell.replaceChildren(
      document.createTextNode('c|'),
      document.createElement('br'),
      document.createTextNode('e'),
    );
    cell.dispatchEvent(new Event('input', { bubbles: true }));
    expect(v.state.doc.toString()).toBe(text);
    flushPendingEditorChanges();
    expect(v.state.doc.toString()).toBe('x\n\n| a | b |\n| --- | --- |\n| c\\|<br>e | d |\n\ny');
  });

  describe('undo', () => {
    afterEach(() => vi.restoreAllMocks());
    const text = 'x\n\n| a | b |\n| --- | --- |\n| c | d |\n\ny';

    /** The widget with an undo history that joins within a minute, so a slow machine joins alike. */
    const openWithHistory = async () => {
      const opened = await open(text);
      opened.view.dispatch({
        effects: StateEffect.appendConfig.of(history({ newGroupDelay: 60_000 })),
      });
      return opened;
    };

    /** Types `word` into the first body cell one character per written-back frame. */
    const typeInCell = (root: HTMLElement, word: string) => {
      const cell = root.querySelector<HTMLElement>('tbody td')!;
      // The page's focus in the cell (jsdom does not focus an editable cell).
      vi.spyOn(document, 'activeElement', 'get').mockReturnValue(cell);
      cell.dispatchEvent(new FocusEvent('focusin', { bubbles: true }));
      for (let n = 1; n <= word.length; n++) {
        cell.replaceChildren(document.createTextNode(`c${word.slice(0, n)}`));
        cell.dispatchEvent(new Event('input', { bubbles: true }));
        flushPendingEditorChanges();
      }
    };

    /**
     * Presses a toolbar button of the widget as drawn now (a new shape draws a
     * new widget). The parse after the last operation may have stopped at its
     * time slice before the table (a loaded machine stalls it past the
     * slice); the page keeps the table whose cell has the focus meanwhile,
     * but the cell standing for the focus here went with the old widget, so
     * the table is left out until the parse goes on in the background. The
     * parse is finished and drawn first, as the page does a moment later.
     */
    const press = (v: EditorView, action: string) => {
      ensureSyntaxTree(v.state, v.state.doc.length, 5000);
      v.dispatch({});
      v.contentDOM
        .querySelector<HTMLElement>(`.md-table-toolbar [data-action="${action}"]`)!
        .dispatchEvent(new MouseEvent('mousedown', { bubbles: true, cancelable: true }));
    };

    it('takes back a word typed in a cell in one step', async () => {
      const { view: v, root } = await openWithHistory();
      typeInCell(root, 'word');
      expect(v.state.doc.toString()).toBe(text.replace('| c |', '| cword |'));
      expect(undo(v)).toBe(true);
      expect(v.state.doc.toString()).toBe(text);
    });

    it('keeps each toolbar operation an undo step of its own, apart from the typing', async () => {
      const { view: v, root } = await openWithHistory();
      const steps = [v.state.doc.toString()];
      typeInCell(root, 'ab');
      steps.push(v.state.doc.toString());
      for (const action of ['row-below', 'col-right', 'align-right']) {
        press(v, action);
        await Promise.resolve();
        const now = v.state.doc.toString();
        expect(now).not.toBe(steps[steps.length - 1]);
        steps.push(now);
      }
      for (let i = steps.length - 2; i >= 0; i--) {
        expect(undo(v)).toBe(true);
        expect(v.state.doc.toString()).toBe(steps[i]);
      }
    });
  });

  it.each([
    ['wide delimiters', 'x\n\n| Name | Value |\n| ---- | ----- |\n| alpha | 1 |\n\ny'],
    ['padded columns', 'x\n\n| a     | b  |\n|:------|---:|\n| long  | 2  |\n\ny'],
    ['no spaces', 'x\n\n|a|b|\n|---|---|\n|c|d|\n\ny'],
  ])('leaves a table visited without a change as it was written (%s)', async (_, text) => {
    const { view: v, root } = await open(text);
    const cell = root.querySelector<HTMLElement>('tbody td')!;
    cell.dispatchEvent(new FocusEvent('focusin', { bubbles: true }));
    cell.dispatchEvent(new FocusEvent('focusout', { bubbles: true }));
    flushPendingEditorChanges();
    expect(v.state.doc.toString()).toBe(text);
  });

  it('ignores cell keys and input during an IME composition', async () => {
    const text = 'x\n\n| a | b |\n| --- | --- |\n| c | d |\n\ny';
    const { view: v, root } = await open(text);
    const cell = root.querySelector<HTMLElement>('tbody td')!;
    cell.dispatchEvent(new FocusEvent('focusin', { bubbles: true }));
    cell.dispatchEvent(new CompositionEvent('compositionstart', { bubbles: true }));
    for (const key of ['Tab', 'Backspace', 'ArrowDown', 'Enter']) {
      const event = new KeyboardEvent('keydown', {
        key,
        bubbles: true,
        cancelable: true,
        isComposing: true,
      });
      cell.dispatchEvent(event);
      expect(event.defaultPrevented).toBe(false);
    }
    cell.replaceChildren(document.createTextNode('中'));
    cell.dispatchEvent(new Event('input', { bubbles: true }));
    flushPendingEditorChanges();
    expect(v.state.doc.toString()).toBe(text);
    cell.dispatchEvent(new CompositionEvent('compositionend', { bubbles: true }));
    flushPendingEditorChanges();
    expect(v.state.doc.toString()).toBe('x\n\n| a | b |\n| --- | --- |\n| 中 | d |\n\ny');
  });

  it('copies a selection of cells as tab-separated lines', async () => {
    const { root } = await open('| **a** | b | c |\n| --- | --- | --- |\n| d<br>e | f | g |\n');
    const cells = Array.from(root.querySelectorAll<HTMLElement>('th, td'));
    for (const index of [0, 1, 3, 4]) cells[index].classList.add('md-table-cell-selected');
    expect(selectedTableCellsText(cells[4])).toBe('a\tb\nd\ne\tf');
    expect(selectedTableCellsText(document.body)).toBeNull();
  });
});
