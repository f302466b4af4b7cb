// The formatting benchmark's side of the editor page: `window.__benchActions`
// times named editor actions on the open document, as the menus run them.
import { EditorSelection } from '@codemirror/state';
import type { EditorView } from '@codemirror/view';
import { runEditorAction } from '../../web/editor/actions';
import { htmlToMarkdown } from '../../web/editor/formatting';
import { editorView } from './page';

/** Runs the action `rounds` times and answers the script time of each run in ms. */
function timeAction(view: EditorView, name: string, rounds: number, select: () => void): number[] {
  const times: number[] = [];
  for (let round = 0; round < rounds; round += 1) {
    select();
    const started = performance.now();
    if (!runEditorAction(view, name)) throw new Error(`${name} was not handled`);
    times.push(performance.now() - started);
  }
  return times;
}

declare global {
  interface Window {
    __benchActions: unknown;
  }
}

/**
 * The timed formatting actions and where each runs: given the view, the
 * middle line and the word chosen there, the selection to make before
 * every run.
 */
const formattingActions: Record<
  string,
  (view: EditorView, middle: { number: number }, word: { from: number; to: number }) => () => void
> = {
  // Bold leaves the word selected, with or without its stars, so it is set
  // and removed in turn; the word is selected again only when lost.
  bold: (view, _middle, word) => () => {
    if (view.state.selection.main.empty)
      view.dispatch({ selection: EditorSelection.range(word.from, word.to) });
  },
  // 200 lines from the middle, or the last 200 of a shorter document.
  orderedList: (view, middle) => {
    const first = Math.max(1, Math.min(middle.number, view.state.doc.lines - 199));
    const last = Math.min(first + 199, view.state.doc.lines);
    return () => {
      const current = view.state.doc;
      view.dispatch({
        selection: EditorSelection.range(current.line(first).from, current.line(last).to),
      });
    };
  },
};

window.__benchActions = {
  /**
   * Runs each of the named formatting actions (keys of `formattingActions`)
   * `rounds` times on a word or lines in the middle of the document, after
   * `settleMs` of quiet; answers the script time of each run per action,
   * and the document's length after them.
   */
  async measure(names: string[], rounds: number, settleMs: number) {
    const view = editorView();
    const { doc } = view.state;
    const middle = doc.lineAt(Math.floor(doc.length / 2));
    let wordLine = middle;
    while (!/\w{3,}/.test(wordLine.text)) wordLine = doc.line(wordLine.number + 1);
    const match = /\w{3,}/.exec(wordLine.text)!;
    const word = {
      from: wordLine.from + match.index,
      to: wordLine.from + match.index + match[0].length,
    };
    // A person formats what is on screen: show the middle of the document
    // and let the work that follows (parsing near the view, drawing
    // widgets) settle, so the figures are the actions' own.
    view.dispatch({ selection: EditorSelection.cursor(word.from), scrollIntoView: true });
    view.focus();
    await new Promise((resolve) => setTimeout(resolve, settleMs));
    const times: Record<string, number[]> = {};
    for (const name of names) {
      const place = formattingActions[name];
      if (!place) throw new Error(`no formatting action ${name} in the benchmark`);
      times[name] = timeAction(view, name, rounds, place(view, middle, word));
    }
    return { times, length: view.state.doc.length };
  },
  /** The conversion of `sizeBytes` of pasted HTML (a web page's mix) to Markdown, in ms. */
  pasteHtml(sizeBytes: number) {
    const piece =
      '<h2>Heading</h2><p>Some <b>bold</b>, <i>italic</i> and <a href="https://x.org/a">a link</a> ' +
      'with 2*3 [brackets] and <code>code`s</code>.</p><ul><li>one<ul><li><input type="checkbox" ' +
      'checked>two</li></ul></li></ul><table><tr><th>a|b</th><td>c</td></tr></table>' +
      '<pre><code class="language-js">let x = 1;\n</code></pre>';
    const html = piece.repeat(Math.ceil(sizeBytes / piece.length));
    const started = performance.now();
    const markdown = htmlToMarkdown(html);
    return { ms: performance.now() - started, htmlLength: html.length, length: markdown.length };
  },
};
