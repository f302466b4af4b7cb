// The table benchmark's side of the editor page: `window.__benchTables`
// mounts the editor alone (no document store) on a generated document with
// a 30-row table in its middle, and times the editor's table actions in
// source mode and caret moves around the table in preview mode; the
// driver records key latencies through `window.__bench` (moving through
// the table's cells, typing in a cell).
import { EditorSelection } from '@codemirror/state';
import { syntaxTreeAvailable } from '@codemirror/language';
import { EditorView } from '@codemirror/view';
import { flushSync } from 'react-dom';
import { Editor } from '../../web/editor/Editor';
import { runEditorAction } from '../../web/editor/actions';
import { generateMarkdown } from './generate';
import { afterNextFrame, editorView, root } from './page';

const tableRows = 30;
const tableMarkdown = [
  '| Name | Value | Note |',
  '| --- | --- | --- |',
  ...Array.from({ length: tableRows }, (_, i) => `| row ${i + 1} | ${i * 7} | note ${i} |`),
].join('\n');

/** The generated document with the table put before the section nearest its middle. */
function documentWithTable(size: number): { text: string; tableStart: number } {
  const text = generateMarkdown(size);
  const cut = text.indexOf('\n## Section', Math.floor(text.length / 2));
  const at = cut === -1 ? text.length : cut + 1;
  const before = text.slice(0, at) + '\n';
  return { text: `${before}${tableMarkdown}\n\n${text.slice(at)}`, tableStart: before.length };
}

let tableStart = 0;
let opened = 0;

/** The position `column` characters into the table's line `row` (0 the header, 2 the first body row). */
function tablePos(view: EditorView, row: number, column: number): number {
  const line = view.state.doc.line(view.state.doc.lineAt(tableStart).number + row);
  return Math.min(line.from + column, line.to);
}

const mean = (values: number[]) => values.reduce((a, b) => a + b, 0) / Math.max(1, values.length);

declare global {
  interface Window {
    __benchTables: unknown;
  }
}

window.__benchTables = {
  /** Mounts the editor on a document of about `size` bytes in `mode`; answers its length. */
  async open(size: number, mode: 'source' | 'preview') {
    const made = documentWithTable(size);
    tableStart = made.tableStart;
    opened += 1;
    flushSync(() =>
      root.render(
        <div style={{ height: '100%' }}>
          <Editor
            key={opened}
            value={made.text}
            mode={mode}
            filePath="/bench/tables.md"
            wordWrap
            onChange={() => undefined}
            onModeChange={() => undefined}
          />
        </div>,
      ),
    );
    await afterNextFrame();
    const view = editorView();
    view.dispatch({
      selection: EditorSelection.cursor(tableStart),
      effects: EditorView.scrollIntoView(tableStart, { y: 'center' }),
    });
    view.focus();
    // The parser reaches the middle of a large document in the background:
    // wait (up to 20 s) until the table is parsed, so the figures time the
    // actions and not the first parse.
    const tableEnd = tablePos(view, tableRows + 1, 1000);
    const waitStarted = performance.now();
    while (!syntaxTreeAvailable(view.state, tableEnd) && performance.now() - waitStarted < 20_000)
      await afterNextFrame();
    await afterNextFrame();
    await afterNextFrame();
    return {
      length: made.text.length,
      lines: view.state.doc.lines,
      parsedAfterMs: performance.now() - waitStarted,
    };
  },
  /**
   * Script time of one named editor action with the caret in the middle of
   * the table (a frame between runs, as between key presses). Answers the
   * mean and how many runs found the table.
   */
  async action(name: string, runs: number) {
    const view = editorView();
    const times: number[] = [];
    let found = 0;
    for (let i = 0; i < runs; i += 1) {
      view.dispatch({ selection: EditorSelection.cursor(tablePos(view, 17, 3)) });
      await afterNextFrame();
      const started = performance.now();
      if (runEditorAction(view, name)) found += 1;
      times.push(performance.now() - started);
      await afterNextFrame();
    }
    return { ms: mean(times), found };
  },
  /**
   * Script time of caret moves in preview mode: the caret set on every line
   * from ten lines above the table to ten below it, in both directions (the
   * moves into the table's text are turned back by the selection filter).
   */
  caretScript() {
    const view = editorView();
    const { doc } = view.state;
    const first = doc.lineAt(tableStart).number - 10;
    const last = first + tableRows + 22;
    const times: number[] = [];
    for (let pass = 0; pass < 2; pass += 1) {
      for (let n = first; n <= last; n += 1) {
        const line = doc.line(pass === 0 ? n : last - (n - first));
        const started = performance.now();
        view.dispatch({ selection: EditorSelection.cursor(line.from + Math.min(3, line.length)) });
        times.push(performance.now() - started);
      }
    }
    return mean(times);
  },
  /** Puts the caret on the blank line before the table (preview mode: ArrowDown enters it). */
  async caretBeforeTable() {
    const view = editorView();
    view.dispatch({ selection: EditorSelection.cursor(tableStart - 1), scrollIntoView: true });
    view.focus();
    await afterNextFrame();
  },
  /** Focuses the middle cell of the table's middle row (preview mode). */
  async focusMiddleCell() {
    const widget = document.querySelector<HTMLElement>('.md-table-widget');
    const cell = widget?.querySelectorAll<HTMLElement>('tbody tr')[15]?.children[1] as
      HTMLElement | undefined;
    if (!cell) return false;
    cell.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, button: 0 }));
    cell.focus();
    await afterNextFrame();
    return document.activeElement === cell;
  },
  /** Where the focus is: "cell" or "text". */
  focusPlace() {
    const active = document.activeElement;
    return active?.closest('.md-table-widget') ? 'cell' : 'text';
  },
  /** The table's text now (to check that typing reached the document). */
  tableText() {
    const view = editorView();
    return view.state.sliceDoc(tableStart, tablePos(view, tableRows + 1, 1000));
  },
};
