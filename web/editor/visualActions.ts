// The action strip over drawn formulas and diagrams (copy, open in the
// viewer). Widgets attach it to their drawings; it does nothing until the
// viewer provides its strip.

export type VisualKind = 'math' | 'mermaid';

export type VisualActionsAttacher = (
  host: HTMLElement,
  drawing: HTMLElement,
  source: () => string,
  kind: VisualKind,
  inline: boolean,
) => void;

let attacher: VisualActionsAttacher | null = null;

/** Lets the viewer feature provide the action strip (null removes it). */
export function setVisualActionsAttacher(next: VisualActionsAttacher | null): void {
  attacher = next;
}

/** Attaches the action strip to a drawn formula or diagram, when one is provided. */
export function attachVisualActions(
  host: HTMLElement,
  drawing: HTMLElement,
  source: () => string,
  kind: VisualKind,
  inline = false,
): void {
  attacher?.(host, drawing, source, kind, inline);
}
