// Widgets overlapping the shown search match carry a class of their own,
// because their Markdown is hidden behind a drawing the mark cannot reach.
import { EditorView, ViewPlugin, type ViewUpdate } from '@codemirror/view';
import { blockRangeElements, liveBlockRange } from './blockRange';
import { currentSearchMatch } from './searchMatch';

const markClass = 'cm-document-search-component';

class SearchComponentMarks {
  /** Some widget of this view carries the class (so clearing has work to do). */
  private marked = false;

  /** Marks the widgets of the drawn view that overlap the match, unmarks the rest. */
  mark(view: EditorView): void {
    const match = currentSearchMatch(view.state);
    if (!match && !this.marked) return;
    this.marked = false;
    for (const element of blockRangeElements(view)) {
      const range = match ? liveBlockRange(view, element) : null;
      const overlaps = !!range && !!match && range.from < match.to && range.to > match.from;
      element.classList.toggle(markClass, overlaps);
      if (overlaps) this.marked = true;
    }
  }
}

/** Whether an update may have moved, drawn or changed what overlaps the match. */
function mayMoveMarks(update: ViewUpdate): boolean {
  return (
    update.viewportChanged ||
    update.docChanged ||
    update.selectionSet ||
    update.transactions.some((tr) => tr.effects.length > 0)
  );
}

/** Marks the widgets overlapping the search match, after each update that is drawn. */
export const searchComponentMarks = ViewPlugin.fromClass(SearchComponentMarks, {
  // The widgets are read once the update is drawn (an update listener).
  provide: (plugin) =>
    EditorView.updateListener.of((update) => {
      if (mayMoveMarks(update)) update.view.plugin(plugin)?.mark(update.view);
    }),
});
