// Writing a widget's Markdown back into the document: a source area's text
// replacing the block's range (once per frame or typing pause, each view
// keeping its own waiting write-backs), a block replaced or deleted whole.
// Every write reads the block's range live from the DOM, so a widget whose
// Markdown moved or vanished writes nothing instead of writing to a wrong place.
import { EditorSelection } from '@codemirror/state';
import type { EditorView } from '@codemirror/view';
import { liveBlockRange } from '../core';

/** Views whose source text is being written back (their sources ignore their input then). */
const writingViews = new WeakSet<EditorView>();

/** True while a source of `view` is being written back. */
export function isWritingBack(view: EditorView): boolean {
  return writingViews.has(view);
}

/**
 * Replaces the block's range with `markdown` when it differs; false when the
 * block has no range. Without a `userEvent` (a source's own write-back) the
 * change joins the history event of the write-back before it when the
 * history's group delay has not passed, as typed characters do: a source is
 * written back once per frame, and one undo should take back a word typed
 * there, not its last frame. (The history joins only typing, deletions and
 * changes without a user event.) `range` is the block's, read from its
 * widget unless given.
 */
export function writeBlock(
  view: EditorView,
  root: HTMLElement,
  markdown: string,
  userEvent?: string,
  range: { from: number; to: number } | null = liveBlockRange(view, root),
): boolean {
  if (!range) return false;
  if (view.state.sliceDoc(range.from, range.to) === markdown) return true;
  writingViews.add(view);
  try {
    view.dispatch({
      changes: { from: range.from, to: range.to, insert: markdown },
      ...(userEvent === undefined ? {} : { userEvent }),
    });
  } finally {
    writingViews.delete(view);
  }
  root.dataset.blockLen = String(markdown.length);
  return true;
}

/** Replaces a block by other Markdown (image dialog, language picker); nothing when it has no range. */
export function replaceBlock(
  view: EditorView,
  root: HTMLElement,
  markdown: string,
  userEvent: string,
): void {
  writeBlock(view, root, markdown, userEvent);
}

/** Deletes the block and one line feed right after it; caret at the block's start. */
export function deleteBlock(view: EditorView, root: HTMLElement): void {
  const range = liveBlockRange(view, root);
  if (!range) return;
  const to = view.state.sliceDoc(range.to, range.to + 1) === '\n' ? range.to + 1 : range.to;
  view.dispatch({
    changes: { from: range.from, to },
    selection: EditorSelection.cursor(range.from),
    userEvent: 'delete.block',
  });
  view.focus();
}

/** Each view's source write-backs still waiting for their frame or typing pause, with their widgets. */
const waitingWriteBacks = new WeakMap<EditorView, Map<() => void, HTMLElement>>();

/**
 * Writes back now every source of `view` whose write-back is still waiting.
 * The editor asks for it before its preview goes away (a mode switch, the
 * editor closed), since a source no longer drawn has no place to write to.
 */
export function flushSourceWriteBacks(view: EditorView): void {
  const waiting = waitingWriteBacks.get(view);
  if (waiting) for (const flush of [...waiting.keys()]) flush();
}

/**
 * Writes back now each waiting source of `view` whose block meets the
 * document's range `from`..`to` (touching it counts: a change at a block's
 * edge may be its fence); true when any was written. The editor asks for it
 * before it replaces that range with text set from outside: the held text
 * written later would put the block's old text back over the new one.
 * Written first, it is the step before the replacement, one undo away. A
 * source whose block the change leaves alone keeps waiting.
 */
export function flushSourceWriteBacksWithin(view: EditorView, from: number, to: number): boolean {
  const waiting = waitingWriteBacks.get(view);
  let written = false;
  for (const [flush, root] of [...(waiting ?? [])]) {
    const range = liveBlockRange(view, root);
    if (range && range.from <= to && range.to >= from) {
      flush();
      written = true;
    }
  }
  return written;
}

/** Notes a write-back of `view`, for the widget `root`, that waits for its frame or typing pause. */
export function noteWaitingWriteBack(view: EditorView, root: HTMLElement, flush: () => void): void {
  let waiting = waitingWriteBacks.get(view);
  if (!waiting) waitingWriteBacks.set(view, (waiting = new Map()));
  waiting.set(flush, root);
}

/** Forgets a waiting write-back of `view` (written or dropped). */
export function forgetWaitingWriteBack(view: EditorView, flush: () => void): void {
  waitingWriteBacks.get(view)?.delete(flush);
}
