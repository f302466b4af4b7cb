// Which mode an editor view is in (preview or source), held in its state so
// it lives and goes with the view.
import { StateEffect, StateField } from '@codemirror/state';
import type { EditorMode } from '../../base/settings';

/** Switches the mode (with the reconfiguration that draws it). */
export const setEditorMode = StateEffect.define<EditorMode>();

/** The view's mode; give it its first value with `editorModeField.init`. */
export const editorModeField = StateField.define<EditorMode>({
  create: () => 'source',
  update(mode, tr) {
    for (const effect of tr.effects) if (effect.is(setEditorMode)) mode = effect.value;
    return mode;
  },
});
