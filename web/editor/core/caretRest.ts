// The caret blinks while someone works and stands still after a rest, as
// GTK's own text fields do. A blinking caret repaints its layer twice a
// second for as long as it blinks; where the web view draws without a GPU
// that alone keeps an idle window from ever being idle. Any edit, selection
// change or focus change starts the blinking again.
//
// The blink is driven from here, by a timer that hides and shows the caret
// layer, not by the editor's own CSS animation (turned off below): the web
// view runs an animation's timeline on every frame even when its steps
// change the picture only twice a period. Measured in software rendering on
// a plain page in the same web view: a stepped CSS blink cost about 9 ms of
// CPU a second, the same blink from a timer 4-5 ms. The layer is hidden by
// its visibility, measured a little cheaper than by its opacity.
import { EditorView, ViewPlugin, type ViewUpdate } from '@codemirror/view';

/** How long the caret keeps blinking after the last edit, move or focus change. */
export const caretRestMs = 10_000;

/** How long the caret stays shown, and then hidden, in a blink (the editor's own rate, halved). */
export const caretBlinkHalfMs = 600;

/** The class of the drawn caret's layer (the editor's own). */
const cursorLayerClass = 'cm-cursorLayer';

/** The drawn caret's layer. */
function cursorLayer(view: EditorView): HTMLElement | null {
  return view.scrollDOM.querySelector<HTMLElement>(`:scope > .${cursorLayerClass}`);
}

class CaretRest {
  private restTimer: ReturnType<typeof setTimeout> | undefined;
  private blinkTimer: ReturnType<typeof setInterval> | undefined;

  constructor(private readonly view: EditorView) {
    this.wake();
  }

  update(update: ViewUpdate): void {
    if (
      update.docChanged ||
      update.selectionSet ||
      update.focusChanged ||
      update.startState.facet(EditorView.editable) !== update.state.facet(EditorView.editable)
    )
      this.wake();
  }

  /**
   * Shows the caret and, while the editor has focus and takes typing,
   * blinks it from now on (a move shows the caret at once, as the editor's
   * own blink restarts), until `caretRestMs` pass without another wake.
   * Without focus no caret is drawn, and a read-only text hides it, so
   * nothing blinks then.
   */
  private wake(): void {
    this.stop();
    if (!this.view.hasFocus || !this.view.state.facet(EditorView.editable)) return;
    let shown = true;
    this.blinkTimer = setInterval(() => {
      shown = !shown;
      this.show(shown);
    }, caretBlinkHalfMs);
    this.restTimer = setTimeout(() => this.stop(), caretRestMs);
  }

  /** Ends the blinking with the caret shown. */
  private stop(): void {
    clearTimeout(this.restTimer);
    clearInterval(this.blinkTimer);
    this.restTimer = this.blinkTimer = undefined;
    this.show(true);
  }

  private show(shown: boolean): void {
    const layer = cursorLayer(this.view);
    if (layer) layer.style.visibility = shown ? '' : 'hidden';
  }

  destroy(): void {
    clearTimeout(this.restTimer);
    clearInterval(this.blinkTimer);
  }
}

/**
 * Blinks the caret while someone works and stops the blinking, caret shown,
 * after `caretRestMs` without input. Turns the editor's own CSS blink off
 * (it sets the animation's name inline; a stylesheet rule marked important
 * outranks that).
 */
export const caretRest = [
  ViewPlugin.fromClass(CaretRest),
  EditorView.baseTheme({
    [`.${cursorLayerClass}`]: { animation: 'none !important' },
  }),
];
