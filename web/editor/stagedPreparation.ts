// Preparing an editor's state without holding up the window: a large
// document's lines and state are built in frames of their own.
import { afterNextPaint } from '../base';
import { countDocAtIdle } from './core';
import {
  editorDocument,
  prepareEditorCore,
  type EditorCoreOptions,
  type PreparedEditor,
} from './editorCore';

/**
 * Documents longer than this (in UTF-16 units) are built over three frames
 * when their editor mounts: the line split, the state and the view each take
 * tens of milliseconds on a multi-megabyte text, too much for one frame.
 */
export const stagedMountLength = 256 * 1024;

/** True when both option sets build the same editor (the callbacks aside). */
export function sameCoreOptions(a: EditorCoreOptions, b: EditorCoreOptions): boolean {
  return (
    a.mode === b.mode &&
    a.filePath === b.filePath &&
    a.documentId === b.documentId &&
    a.typewriter === b.typewriter &&
    a.lineNumbers === b.lineNumbers &&
    a.wordWrap === b.wordWrap &&
    a.tabSize === b.tabSize &&
    a.spellCheck === b.spellCheck &&
    a.readOnly === b.readOnly
  );
}

/**
 * Prepares the editor of `text` with the options `options()` gives when its
 * state is built, and hands it to `ready` with those options, so the caller
 * can tell whether they still hold. A short text is prepared at once (and
 * `ready` runs before this returns); a long one over three frames after
 * the next paint: its lines (whose word and line counts are then kept at
 * idle times, for the status bar's first figures), its state, and then
 * `ready`, which builds the view. Returns what cancels the stages not run
 * yet and the counting.
 */
export function prepareEditorInStages(
  text: string,
  options: () => EditorCoreOptions,
  ready: (prepared: PreparedEditor, builtWith: EditorCoreOptions) => void,
): () => void {
  if (text.length <= stagedMountLength) {
    const builtWith = options();
    ready(prepareEditorCore(text, builtWith), builtWith);
    return () => undefined;
  }
  let cancelStage: (() => void) | null = null;
  let stopCounting: (() => void) | null = null;
  cancelStage = afterNextPaint(() => {
    const doc = editorDocument(text);
    stopCounting = countDocAtIdle(doc);
    cancelStage = afterNextPaint(() => {
      const builtWith = options();
      const prepared = prepareEditorCore(doc, builtWith);
      cancelStage = afterNextPaint(() => {
        cancelStage = null;
        ready(prepared, builtWith);
      });
    });
  });
  return () => {
    cancelStage?.();
    stopCounting?.();
  };
}
