// One source area's write-back: its text written to the block's range once
// per frame or typing pause, held meanwhile as a pending report so whatever
// reads the document first writes it, and the keys that reach the source
// after a write made its widget go handed on to the code drawn again.
import type { Text } from '@codemirror/state';
import type { EditorView } from '@codemirror/view';
import { liveBlockRange, forgetPendingReport, holdPendingReport } from '../core';
import type { BlockRange } from './blockEdges';
import { enterCodeWhenDrawn } from './codeReentry';
import { caretOffset, sourceText } from './sourceArea';
import { forgetWaitingWriteBack, noteWaitingWriteBack, writeBlock } from './writeBack';

export interface SourceWriteBack {
  /**
   * The block's range: its widget's, or where the last write-back left the
   * block while nothing else has changed the document. A key that leaves
   * the block (written back first, by itself or by the shortcut flush) must
   * put the caret after it even when the write made the widget go: left to
   * the dropped widget it did nothing, the focus went with the element, and
   * what was typed next landed elsewhere. Likewise what is typed after such
   * a write is still written to the block.
   */
  blockRange(): BlockRange | null;
  /** Writes the source back now (as `markdown` when given), dropping a scheduled write-back. */
  writeNow(markdown?: string): boolean;
  /** Schedules one write-back (see `sourceWriteBack`). */
  schedule(): void;
  /** Drops a scheduled or held write-back without writing it (the block is being deleted). */
  drop(): void;
  /** Whether a write-back is scheduled, or an emptied source's waits for the focus to leave. */
  isWaiting(): boolean;
  /**
   * Hands a key this source got after a write made its widget go to the code
   * drawn again: at once when it is back, else once it is. Left to this
   * source it would act on an element no longer on the page (a caret moved
   * there is lost, an undo runs as the editor's). True when handed on.
   */
  handOnIfDetached(event: KeyboardEvent): boolean;
}

/** A copy of a key, to be dispatched to another element. */
function copyOfKey(event: KeyboardEvent): KeyboardEvent {
  return new KeyboardEvent('keydown', {
    key: event.key,
    code: event.code,
    ctrlKey: event.ctrlKey,
    metaKey: event.metaKey,
    shiftKey: event.shiftKey,
    altKey: event.altKey,
    bubbles: true,
    cancelable: true,
  });
}

/**
 * The write-back of `source`, the source area of the widget `root`, as
 * `toMarkdown` makes the block's Markdown of its text. `pauseMs` is the
 * typing pause it waits for; 0 writes on the next frame.
 *
 * A scheduled write-back is held as a pending report, so that whatever
 * reads the document (save, close, export, a shortcut's command, a menu's)
 * writes it first; leaving the source, undo and the keys that leave it
 * write it at once. A source emptied while it has the focus is not written
 * back yet: the empty form of some blocks is no block at all ("---", "---"
 * is no front matter; an empty definition is no line), and the widget, its
 * source and the next Backspace that should delete the block would go
 * with it. The empty text is written when the focus leaves, or at once
 * when the editor's changes are asked for (a save).
 */
export function sourceWriteBack(
  view: EditorView,
  root: HTMLElement,
  source: HTMLElement,
  toMarkdown: (text: string) => string,
  pauseMs: number,
): SourceWriteBack {
  /** The scheduled write-back (a frame, or a timer when it waits for a pause); 0 when none. */
  let scheduled = 0;
  /** An emptied source's write-back waits for the focus to leave. */
  let emptyHeld = false;
  /**
   * The block's range as the last write-back left it, with the document it
   * is a range of. On a loaded machine the parse after a write can stop
   * short of the block, and the preview then drops the widget (see
   * `enterCodeWhenDrawn`), which leaves no range to read from it.
   */
  let written: { doc: Text; range: BlockRange } | null = null;
  /**
   * Keys that reached this source after a write made its widget go, for the
   * code drawn again (see `flush`); dropped when that code does not come.
   */
  let keysForRedrawn: KeyboardEvent[] = [];

  const cancelScheduled = () => {
    if (pauseMs > 0) clearTimeout(scheduled);
    else cancelAnimationFrame(scheduled);
    scheduled = 0;
  };
  const drop = () => {
    cancelScheduled();
    emptyHeld = false;
    forgetPendingReport(flush);
    forgetWaitingWriteBack(view, flush);
  };
  const blockRange = (): BlockRange | null =>
    liveBlockRange(view, root) ?? (written?.doc === view.state.doc ? written.range : null);
  const writeNow = (markdown?: string): boolean => {
    drop();
    const range = blockRange();
    const text = markdown ?? toMarkdown(sourceText(source));
    const wrote = writeBlock(view, root, text, undefined, range);
    if (wrote && range) {
      const to = range.from + Number(root.dataset.blockLen);
      written = { doc: view.state.doc, range: { from: range.from, to } };
    }
    return wrote;
  };
  /**
   * The held write-back, run by its schedule or by whatever reads the
   * document first: the window's shortcut flush runs it before a Ctrl key
   * reaches this source's handler. When the write makes the widget of the
   * code being typed in go (see `enterCodeWhenDrawn`), the code takes the
   * focus back once its block is drawn again, and the keys this detached
   * source gets meanwhile are handed to it (see `handOnIfDetached`).
   */
  function flush() {
    const typing = document.activeElement === source;
    const caret = typing ? caretOffset(source) : null;
    const range = typing ? liveBlockRange(view, root) : null;
    writeNow();
    if (caret === null || !range || source.isConnected) return;
    const end = range.from + Number(root.dataset.blockLen);
    keysForRedrawn = [];
    enterCodeWhenDrawn(
      view,
      range.from,
      end,
      (code) => Math.min(caret, code.length),
      (code) => {
        for (const key of keysForRedrawn.splice(0)) code.dispatchEvent(key);
      },
    );
  }
  const schedule = () => {
    cancelScheduled();
    holdPendingReport(flush);
    noteWaitingWriteBack(view, root, flush);
    const due = () => {
      scheduled = 0;
      const typing = document.activeElement === source;
      if (sourceText(source) === '' && typing) {
        emptyHeld = true;
        return;
      }
      // Typing goes on in the code: a block whose widget the write made the
      // preview drop takes the focus back (see `flush`).
      flush();
    };
    scheduled = pauseMs > 0 ? window.setTimeout(due, pauseMs) : requestAnimationFrame(due);
  };
  const handOnIfDetached = (event: KeyboardEvent): boolean => {
    if (source.isConnected) return false;
    event.preventDefault();
    event.stopPropagation();
    const copy = copyOfKey(event);
    const active = document.activeElement;
    if (
      active instanceof HTMLElement &&
      active !== source &&
      active.matches('[data-block-source]') &&
      view.contentDOM.contains(active)
    )
      active.dispatchEvent(copy);
    else keysForRedrawn.push(copy);
    return true;
  };
  return {
    blockRange,
    writeNow,
    schedule,
    drop,
    isWaiting: () => scheduled !== 0 || emptyHeld,
    handOnIfDetached,
  };
}
