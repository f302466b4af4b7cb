// Jumping to a line (an outline click, "go to line"): the caret to the
// line's start, the line scrolled to the middle and highlighted for a
// moment, and the focus to the text when the highlight ends. The timer and
// the highlight's variant live with the view.
import { EditorSelection } from '@codemirror/state';
import { EditorView, ViewPlugin, type PluginValue } from '@codemirror/view';
import { openDialogNames } from '../../base/ui';
import { clampLine, jumpHighlightMs, setJumpHighlight, type JumpVariant } from './jumpHighlight';

class LineJumps implements PluginValue {
  private timer: ReturnType<typeof setTimeout> | undefined;
  /** The last highlight's variant; the next one takes the other, to restart the animation. */
  private variant: JumpVariant = 'a';

  constructor(private readonly view: EditorView) {}

  jump(line: number): void {
    const view = this.view;
    const { doc } = view.state;
    const target = doc.line(clampLine(line, doc.lines)).from;
    if (this.timer !== undefined) clearTimeout(this.timer);
    this.variant = this.variant === 'a' ? 'b' : 'a';
    view.dispatch({
      selection: EditorSelection.cursor(target),
      effects: [
        EditorView.scrollIntoView(target, { y: 'center' }),
        setJumpHighlight.of({ lineStart: target, variant: this.variant }),
      ],
    });
    this.timer = setTimeout(() => {
      this.timer = undefined;
      if (!view.dom.isConnected) return;
      view.dispatch({ effects: setJumpHighlight.of(null) });
      // A dialog opened while the line was highlighted (quick open right
      // after a search result) keeps its field: keys typed there must not
      // land in the document behind it.
      if (openDialogNames().length === 0) view.focus();
    }, jumpHighlightMs);
  }

  destroy(): void {
    if (this.timer !== undefined) clearTimeout(this.timer);
  }
}

export const lineJumps = ViewPlugin.fromClass(LineJumps);

/** Jumps to the 1-based `line` of `view` (clamped into its lines), with the highlight. */
export function jumpToLine(view: EditorView, line: number): void {
  view.plugin(lineJumps)?.jump(line);
}
