// The keys of a source area: in a read-only editor only copying and
// selecting all; Enter in a code block (a line, leaving after a blank last
// line or a closing fence, Mod+Enter leaving at once); keys that leave the
// block at its edges; select all, undo and redo on the code; Backspace in an
// empty source deleting the block; Tab indenting.
import { redo, undo } from '@codemirror/commands';
import type { EditorView } from '@codemirror/view';
import {
  exitBlock,
  exitBlockOntoLineAbove,
  exitBlockOntoNewLine,
  isDocumentEdgeKey,
  moveToSourceEdge,
} from './blockEdges';
import type { SourceEditingOptions } from './sourceEditingOptions';
import { caretOffset, collapsed, insertIntoSource, selectAllOf, sourceText } from './sourceArea';
import type { SourceWriteBack } from './sourceWriteBack';
import { deleteBlock } from './writeBack';

export interface SourceKeyContext {
  view: EditorView;
  options: SourceEditingOptions;
  writeBack: SourceWriteBack;
  /** Reports an edit of the source: redraws the rendering, schedules the write-back. */
  changed(): void;
  /** Writes back and puts the caret before or after the block (on a new line after it when asked). */
  leave(where: 'before' | 'after', createLine?: boolean): void;
  /** The code block's undo or redo (see `codeHistoryStep`). */
  historyStep(isRedo: boolean): boolean;
}

/** Stops a key the source handles itself from reaching the browser and the editor. */
function stop(event: KeyboardEvent): void {
  event.preventDefault();
  event.stopPropagation();
}

/** A read-only editor's source can be copied and selected whole; every other key does nothing. */
function readOnlyKey(event: KeyboardEvent, source: HTMLElement): void {
  const mod = event.ctrlKey || event.metaKey;
  const lower = event.key.toLowerCase();
  if (mod && lower === 'c') return;
  stop(event);
  if (mod && lower === 'a') selectAllOf(source);
}

/**
 * Enter in a code block (not with Alt, nor in a composition): Mod+Enter
 * leaves onto a new line below; at the end of a text whose last line closes
 * the block (not with Shift), that line is dropped and the caret goes on
 * below; a second Enter at the end, after a first one there, drops the
 * blank line it made and leaves; otherwise a line feed. `atEnd` remembers
 * whether the last key was an Enter at the end.
 */
function codeBlockEnter(
  context: SourceKeyContext,
  event: KeyboardEvent,
  atEnd: { last: boolean },
): void {
  const { view, options, writeBack } = context;
  const { root, source } = options;
  stop(event);
  const text = sourceText(source);
  const offset = caretOffset(source) ?? text.length;
  if (event.ctrlKey || event.metaKey) {
    atEnd.last = false;
    context.leave('after', true);
    return;
  }
  const closed = offset === text.length && !event.shiftKey ? options.closingFence?.(text) : null;
  if (closed != null) {
    // A person who types the closing fence means the block to end there,
    // as it would in the text: the fence is not kept as a line of code.
    atEnd.last = false;
    source.textContent = closed.code;
    options.onInput?.(closed.code);
    writeBack.writeNow(closed.markdown);
    exitBlockOntoNewLine(view, root, writeBack.blockRange());
    return;
  }
  if (atEnd.last && offset === text.length && text.endsWith('\n')) {
    atEnd.last = false;
    source.textContent = text.slice(0, -1);
    options.onInput?.(sourceText(source));
    context.leave('after', true);
    return;
  }
  atEnd.last = offset === text.length;
  insertIntoSource(source, '\n');
  context.changed();
}

/** Whether `event` is a plain Enter with a collapsed caret at the source's start. */
function isEnterAtStart(event: KeyboardEvent, source: HTMLElement): boolean {
  return (
    event.key === 'Enter' &&
    !event.ctrlKey &&
    !event.metaKey &&
    !event.shiftKey &&
    !event.altKey &&
    !event.isComposing &&
    collapsed(source) &&
    caretOffset(source) === 0
  );
}

/**
 * Mod keys: select all, undo and redo act on the code (handed to it when a
 * write-back made the widget go); bold, italic and underline do nothing in
 * code. Outside a code block undo and redo are the editor's, after leaving
 * the block. Other Mod keys are left to the page.
 */
function modKey(context: SourceKeyContext, event: KeyboardEvent): void {
  const { view, options, writeBack } = context;
  const lower = event.key.toLowerCase();
  if (/^[aziy]$/.test(lower) && writeBack.handOnIfDetached(event)) return;
  if (lower === 'a') {
    stop(event);
    selectAllOf(options.source);
  } else if (lower === 'b' || lower === 'i' || lower === 'u') {
    stop(event);
  } else if (lower === 'z' || lower === 'y') {
    stop(event);
    const isRedo = lower === 'y' || event.shiftKey;
    if (options.codeBlock) context.historyStep(isRedo);
    else {
      writeBack.writeNow();
      exitBlock(view, options.root, 'after');
      (isRedo ? redo : undo)(view);
    }
  }
}

/**
 * Keys with a plain caret: Escape leaves after the block, the arrows at the
 * source's edges leave before or after it, Backspace in an empty source
 * deletes the block (its waiting write-back dropped), and Tab indents when
 * the source takes it.
 */
function plainKey(context: SourceKeyContext, event: KeyboardEvent): void {
  const { view, options } = context;
  const { root, source } = options;
  const key = event.key;
  if (key === 'Escape') {
    stop(event);
    context.leave('after');
  } else if (key === 'ArrowUp' || key === 'ArrowLeft') {
    if (caretOffset(source) === 0 && collapsed(source)) {
      stop(event);
      context.leave('before');
    }
  } else if (key === 'ArrowDown' || key === 'ArrowRight') {
    if (caretOffset(source) === sourceText(source).length && collapsed(source)) {
      stop(event);
      context.leave('after');
    }
  } else if (key === 'Backspace' && sourceText(source) === '') {
    stop(event);
    context.writeBack.drop();
    deleteBlock(view, root);
  } else if (key === 'Tab' && (options.indentOnTab ?? true) && !event.shiftKey) {
    stop(event);
    insertIntoSource(source, '  ');
    context.changed();
  }
}

/** Handles the source's keys (see the parts above). */
export function bindSourceKeys(context: SourceKeyContext): void {
  const { view, options, writeBack } = context;
  const { root, source } = options;
  const atEnd = { last: false };
  source.addEventListener('keydown', (event) => {
    if (view.state.readOnly) {
      readOnlyKey(event, source);
      return;
    }
    if (options.codeBlock && event.key === 'Enter' && !event.altKey && !event.isComposing) {
      codeBlockEnter(context, event, atEnd);
      return;
    }
    if (options.lineAboveOnEnterAtStart && isEnterAtStart(event, source)) {
      stop(event);
      writeBack.writeNow();
      exitBlockOntoLineAbove(view, root, writeBack.blockRange());
      return;
    }
    if (event.key !== 'Shift') atEnd.last = false;
    if (isDocumentEdgeKey(event, true)) {
      if (writeBack.handOnIfDetached(event)) return;
      stop(event);
      moveToSourceEdge(view, source, event);
      return;
    }
    if (event.ctrlKey || event.metaKey) modKey(context, event);
    else plainKey(context, event);
  });
}
