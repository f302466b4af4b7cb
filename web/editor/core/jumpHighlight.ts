// The short highlight on the line an outline click or "go to line" jumped
// to. The variant alternates so the stylesheet's animation restarts on
// consecutive jumps; any edit removes it at once.
import { StateEffect, StateField } from '@codemirror/state';
import { Decoration, EditorView } from '@codemirror/view';

export type JumpVariant = 'a' | 'b';

export interface JumpHighlight {
  /** Start of the highlighted line. */
  lineStart: number;
  variant: JumpVariant;
}

/** Sets the highlight, or removes it with null. */
export const setJumpHighlight = StateEffect.define<JumpHighlight | null>();

export const jumpHighlightField = StateField.define<JumpHighlight | null>({
  create: () => null,
  update(current, tr) {
    let next = tr.docChanged ? null : current;
    for (const effect of tr.effects) if (effect.is(setJumpHighlight)) next = effect.value;
    return next;
  },
  provide: (field) =>
    EditorView.decorations.from(field, (jump) =>
      jump
        ? Decoration.set(
            Decoration.line({
              class: `cm-jump-highlight cm-jump-highlight--${jump.variant}`,
            }).range(jump.lineStart),
          )
        : Decoration.none,
    ),
});

/** How long the highlight stays (the stylesheet's animation runs 1.8 s). */
export const jumpHighlightMs = 1850;

/** Clamps a 1-based line number into the document's lines. */
export function clampLine(line: number, lines: number): number {
  const whole = Math.floor(line);
  if (!Number.isFinite(whole) || whole < 1) return 1;
  return Math.min(whole, lines);
}
