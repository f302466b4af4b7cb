// The caret blinks while someone works and stands still after a rest, as
// GTK's own text fields do. A blinking caret repaints its layer twice a
// second for as long as the window is open; where the web view draws
// without a GPU that alone keeps an idle window from ever being idle.
// Any edit, selection change or focus change starts the blinking again.
import { ViewPlugin, type EditorView, type ViewUpdate } from '@codemirror/view';

/** How long the caret keeps blinking after the last edit, move or focus change. */
export const caretRestMs = 10_000;

/** The drawn caret's layer (CodeMirror's), which carries the blink animation. */
function cursorLayer(view: EditorView): HTMLElement | null {
  return view.scrollDOM.querySelector<HTMLElement>(':scope > .cm-cursorLayer');
}

class CaretRest {
  private timer: ReturnType<typeof setTimeout> | undefined;

  constructor(private readonly view: EditorView) {
    this.wake();
  }

  update(update: ViewUpdate): void {
    if (update.docChanged || update.selectionSet || update.focusChanged) this.wake();
  }

  /** Blinks again (unless the layer already does) and rests after `caretRestMs`. */
  private wake(): void {
    clearTimeout(this.timer);
    const layer = cursorLayer(this.view);
    // The layer switches between its two animation names to restart the
    // blink; "none" is only ever set here.
    if (layer?.style.animationName === 'none') layer.style.animationName = 'cm-blink';
    this.timer = setTimeout(() => this.rest(), caretRestMs);
  }

  /** Stops the blink with the caret shown (no animation: full opacity). */
  private rest(): void {
    const layer = cursorLayer(this.view);
    if (layer) layer.style.animationName = 'none';
  }

  destroy(): void {
    clearTimeout(this.timer);
  }
}

/** Stops the caret's blinking after `caretRestMs` without input. */
export const caretRest = ViewPlugin.fromClass(CaretRest);
