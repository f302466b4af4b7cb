// Keeps the syntax tree up with the text on screen. CodeMirror's parse
// worker parses in idle time within a budget of three seconds per half
// minute, counted in wall-clock time; a large document on a busy machine
// spends it (each slice also counts the time the machine gave to others),
// and then text jumped or scrolled to stays unparsed (raw Markdown in
// preview mode, no highlighting) until the budget renews, and only once the
// window has the focus and something updates the editor. This plugin parses
// the viewport's text in short slices whenever the tree does not hold it,
// outside that budget; text below the viewport stays the worker's.
//
// It drives the editor's own parse context (the one the worker drives), so
// the chunked parser still skips text far above the viewport: the public
// `ensureSyntaxTree` would widen the context's viewport to the document's
// start and parse everything above.
import { Language, syntaxTree } from '@codemirror/language';
import type { StateField } from '@codemirror/state';
import { ViewPlugin, type EditorView, type ViewUpdate } from '@codemirror/view';
import type { Tree } from '@lezer/common';
import { unparsedRanges } from './chunkedParser';

/** The library's parse context, as its worker uses it. */
interface ParseContext {
  readonly tree: Tree;
  /** Parses until `until()` or `upto`; true once the tree reaches `upto` (or the end). */
  work(until: () => boolean, upto?: number): boolean;
}

const languageState = (Language as unknown as { state?: StateField<{ context: ParseContext }> })
  .state;

/** Time one slice may parse before the page gets its turn again. */
const sliceMs = 25;

/** Whether the editor's tree holds the syntax of the whole viewport. */
export function viewportParsed(view: EditorView): boolean {
  const tree = syntaxTree(view.state);
  const { from, to } = view.viewport;
  if (tree.length < to) return false;
  return !unparsedRanges(tree).some((range) => range.from < to && range.to > from);
}

export const parseToViewport = ViewPlugin.fromClass(
  class {
    private timer: ReturnType<typeof setTimeout> | null = null;

    constructor(private readonly view: EditorView) {
      this.schedule();
    }

    update(update: ViewUpdate) {
      if (
        update.viewportChanged ||
        update.docChanged ||
        syntaxTree(update.state) !== syntaxTree(update.startState)
      )
        this.schedule();
    }

    private schedule() {
      if (this.timer !== null || !languageState || viewportParsed(this.view)) return;
      this.timer = setTimeout(() => {
        this.timer = null;
        this.slice();
      }, 0);
    }

    /** Parses towards the viewport's end for one slice; shows the tree once it gets there. */
    private slice() {
      const context = languageState && this.view.state.field(languageState, false)?.context;
      if (!context || viewportParsed(this.view)) return;
      const end = Date.now() + sliceMs;
      const reached = context.work(() => Date.now() > end, this.view.viewport.to);
      if (!reached) this.schedule();
      // The language's state takes the context's new tree with the next transaction.
      else if (context.tree !== syntaxTree(this.view.state)) this.view.dispatch({});
    }

    destroy() {
      if (this.timer !== null) clearTimeout(this.timer);
    }
  },
);
