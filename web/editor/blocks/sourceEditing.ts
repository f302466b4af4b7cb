// A widget's source area wired for editing: its text written back to the
// document once per frame or typing pause (sourceWriteBack), the focus
// classes, composition and paste, its keys (sourceKeys), and undo and redo
// inside a code block (sourceHistory).
import type { EditorView } from '@codemirror/view';
import { exitBlock } from './blockEdges';
import { insertIntoSource, sourceText } from './sourceArea';
import type { SourceEditingOptions } from './sourceEditingOptions';
import { codeHistoryStep, registerDocumentRedraw, registerUndoHandler } from './sourceHistory';
import { bindSourceKeys } from './sourceKeys';
import { sourceWriteBack, type SourceWriteBack } from './sourceWriteBack';
import { isWritingBack } from './writeBack';

export { redrawFocusedSource, runFocusedUndoHandler } from './sourceHistory';
export type { SourceEditingOptions } from './sourceEditingOptions';

/**
 * Input, composition, focus, blur and paste: each edit redraws the
 * rendering and schedules the write-back (not the input of the write-back
 * itself, nor one inside a composition, which is reported at its end, nor
 * any in a read-only editor); the widget is marked as being edited while
 * its source has the focus; leaving the source writes it back (a code
 * block's only when a write-back waits); a paste inserts plain text.
 */
function bindSourceInput(
  view: EditorView,
  options: SourceEditingOptions,
  writeBack: SourceWriteBack,
  changed: () => void,
): void {
  const { root, source } = options;
  let composing = false;
  source.addEventListener('input', () => {
    if (isWritingBack(view) || composing || view.state.readOnly) return;
    changed();
  });
  source.addEventListener('compositionstart', () => {
    composing = true;
  });
  source.addEventListener('compositionend', () => {
    composing = false;
    if (!view.state.readOnly) changed();
  });
  source.addEventListener('focus', () => {
    if (!view.state.readOnly) root.classList.add('md-block--editing');
  });
  source.addEventListener('blur', () => {
    if (!options.codeBlock || writeBack.isWaiting()) writeBack.writeNow();
    requestAnimationFrame(() => {
      if (!root.contains(document.activeElement)) root.classList.remove('md-block--editing');
    });
  });
  source.addEventListener('paste', (event) => {
    event.preventDefault();
    if (view.state.readOnly) return;
    insertIntoSource(source, event.clipboardData?.getData('text/plain') ?? '');
    changed();
  });
}

/**
 * Wires a source area: write-back once per frame (or per typing pause, see
 * `writeBackPauseMs`), focus classes, paste, keys, undo.
 */
export function bindSourceEditing(view: EditorView, options: SourceEditingOptions): void {
  const { root, source, toMarkdown, onInput } = options;
  const writeBack = sourceWriteBack(view, root, source, toMarkdown, options.writeBackPauseMs ?? 0);
  const changed = () => {
    onInput?.(sourceText(source));
    writeBack.schedule();
  };
  const leave = (where: 'before' | 'after', createLine = false) => {
    writeBack.writeNow();
    exitBlock(view, root, where, createLine, writeBack.blockRange());
  };
  const historyStep = codeHistoryStep(view, root, source, writeBack, options.redrawFromDocument);

  bindSourceInput(view, options, writeBack, changed);
  if (options.codeBlock) registerUndoHandler(source, historyStep);
  if (options.redrawFromDocument)
    registerDocumentRedraw(source, root, writeBack, options.redrawFromDocument);
  bindSourceKeys({ view, options, writeBack, changed, leave, historyStep });
}
