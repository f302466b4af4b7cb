// The block widget being typed in, asked per editor view. A widget whose
// element must survive while one of its parts has the focus (a table whose
// cell is being typed in) registers its root here; the preview keeps that
// widget drawn while its pass misses the block for a moment. The answer is
// the focused widget of the view asked about only: another editor on the
// page showing an equal block must not keep its own copy drawn.
import type { EditorView, WidgetType } from '@codemirror/view';

/** The widget each registered root was last drawn or updated from. */
const widgetOfRoot = new WeakMap<HTMLElement, WidgetType>();

/** Registers `root` as drawn from `widget`, kept while it holds the focus. */
export function keepWhileFocused(root: HTMLElement, widget: WidgetType): void {
  widgetOfRoot.set(root, widget);
}

/** The registered widget of `view` whose element holds the keyboard focus, or null. */
export function focusedBlockWidget(view: EditorView): WidgetType | null {
  const active = document.activeElement;
  if (!(active instanceof HTMLElement) || !view.contentDOM.contains(active)) return null;
  for (let element: HTMLElement | null = active; element; element = element.parentElement) {
    if (element === view.contentDOM) break;
    const widget = widgetOfRoot.get(element);
    if (widget) return widget;
  }
  return null;
}
