// Giving a code block's source the focus back after a change of its block
// (an undo, a write-back) made the preview draw the block again.
import type { EditorView } from '@codemirror/view';
import { drawnBlockAt, reenterBlockWhenDrawn } from './blockEdges';
import { setCaretOffset, sourceText } from './sourceArea';

/**
 * How many frames the code of a block still on the page waits for it to be
 * drawn again before it gives up taking the focus back.
 */
const redrawnBlockFrames = 60;

/** Whether a widget is one with code (a source area). */
const hasSource = (widget: HTMLElement) => widget.querySelector('[data-block-source]') !== null;

/** The code block widget drawn from `start`, drawn at once when the parse can get there (see `drawnBlockAt`). */
function codeBlockAt(view: EditorView, start: number, blockEnd: number): HTMLElement | null {
  return drawnBlockAt(view, start, blockEnd, hasSource);
}

/**
 * Gives the code of the block at `start`..`blockEnd` the focus (again),
 * the caret at `caretIn(code)`, after a change of the block made while its
 * code had the focus (an undo, a write-back). The parse after a change runs
 * within a time slice, and on a loaded machine it can stop short of the
 * block: the preview then drops the widget, with the element that had the
 * focus, until the parse gets there. Such a block is brought back at once
 * when it can be; else the code takes the focus once the block is drawn
 * again, and the keys typed meanwhile are held for it and then typed there
 * (see `reenterBlockWhenDrawn`): left to the page they went to the text
 * before the block. A block still drawn keeps the focus in its code until
 * the next frame enters it; a change of the document, the selection or the
 * focus meanwhile (the person went on elsewhere) cancels that. `entered`
 * runs with the code once it has the focus again.
 */
export function enterCodeWhenDrawn(
  view: EditorView,
  start: number,
  blockEnd: number,
  caretIn: (code: string) => number,
  entered?: (code: HTMLElement) => void,
): void {
  const enter = (widget: HTMLElement) => {
    const code = widget.querySelector<HTMLElement>('[data-block-source]')!;
    widget.classList.add('md-block--editing');
    code.focus({ preventScroll: true });
    setCaretOffset(code, caretIn(sourceText(code)));
    entered?.(code);
  };
  if (!view.contentDOM.contains(document.activeElement)) {
    const widget = codeBlockAt(view, start, blockEnd);
    if (widget) enter(widget);
    else reenterBlockWhenDrawn(view, start, blockEnd, enter, hasSource);
    return;
  }
  const after = view.state;
  let frames = 0;
  const unchanged = () => {
    const active = document.activeElement;
    return (
      view.dom.isConnected &&
      view.state.doc === after.doc &&
      view.state.selection.main.eq(after.selection.main) &&
      (active === null || active === document.body || view.contentDOM.contains(active))
    );
  };
  const look = () => {
    if (!unchanged()) return;
    const widget = codeBlockAt(view, start, blockEnd);
    if (widget) enter(widget);
    else if (++frames < redrawnBlockFrames) requestAnimationFrame(look);
  };
  requestAnimationFrame(look);
}
