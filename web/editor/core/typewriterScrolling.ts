// Typewriter scrolling: the caret's line is kept in the middle of the view,
// once per frame after the caret moved or the text changed.
import { EditorView, ViewPlugin, type PluginValue, type ViewUpdate } from '@codemirror/view';

class TypewriterScrolling implements PluginValue {
  /** The frame that centres the caret; 0 when none is asked. */
  private frame = 0;

  constructor(private readonly view: EditorView) {}

  update(update: ViewUpdate): void {
    if (!(update.selectionSet || update.docChanged) || this.frame) return;
    this.frame = requestAnimationFrame(() => {
      this.frame = 0;
      const view = this.view;
      if (!view.dom.isConnected) return;
      view.dispatch({
        effects: EditorView.scrollIntoView(view.state.selection.main.head, { y: 'center' }),
      });
    });
  }

  destroy(): void {
    if (this.frame) cancelAnimationFrame(this.frame);
  }
}

export const typewriterScrolling = ViewPlugin.fromClass(TypewriterScrolling);
