// A widget's source area wired for editing: its text written back to the
// document once per frame or typing pause, the focus classes, paste, the
// keys that leave it, and undo and redo inside a code block.
import { redo, undo } from '@codemirror/commands';
import { EditorSelection, type Text } from '@codemirror/state';
import type { EditorView } from '@codemirror/view';
import { liveBlockRange, forgetPendingReport, holdPendingReport } from '../core';
import {
  deleteBlock,
  forgetWaitingWriteBack,
  isWritingBack,
  noteWaitingWriteBack,
  writeBlock,
} from './writeBack';
import {
  type BlockRange,
  drawnBlockAt,
  exitBlock,
  exitBlockOntoLineAbove,
  exitBlockOntoNewLine,
  isDocumentEdgeKey,
  moveToSourceEdge,
  reenterBlockWhenDrawn,
} from './blockEdges';
import {
  caretOffset,
  collapsed,
  insertIntoSource,
  selectAllOf,
  setCaretOffset,
  sourceText,
} from './sourceArea';

/** Undo handlers of focused code elements; the editor's undo and redo ask here first. */
const undoHandlers = new WeakMap<Element, (redo: boolean) => boolean>();

/** Code elements' redraws from the document, for after a text set from outside. */
const documentRedraws = new WeakMap<Element, () => void>();

/**
 * Draws the focused code element of `view` again from its block in the
 * document, unless it still holds typing back. The editor calls it after it
 * set a text from outside: the element being typed in is otherwise kept as
 * typed, and would show (and on the next key write back) the block's old
 * text. Its held typing was written before a replacement of its block (see
 * `flushSourceWriteBacksWithin`); what still waits belongs to a block the
 * replacement left alone.
 */
export function redrawFocusedSource(view: EditorView): void {
  const active = document.activeElement;
  if (active && view.contentDOM.contains(active)) documentRedraws.get(active)?.();
}

/**
 * Runs the undo (or redo) handler of the focused element of `view`; false
 * when it has none (or the focus is in another editor of the page).
 */
export function runFocusedUndoHandler(view: EditorView, isRedo: boolean): boolean {
  const active = document.activeElement;
  const handler = active && view.contentDOM.contains(active) ? undoHandlers.get(active) : undefined;
  return handler ? handler(isRedo) : false;
}

/**
 * How many frames the code of a block still on the page waits for it to be
 * drawn again before it gives up taking the focus back.
 */
const redrawnBlockFrames = 60;

/** Whether a widget is one with code (a source area). */
const hasSource = (widget: HTMLElement) => widget.querySelector('[data-block-source]') !== null;

/** The code block widget drawn from `start`, drawn at once when the parse can get there (see `drawnBlockAt`). */
function codeBlockAt(view: EditorView, start: number, blockEnd: number): HTMLElement | null {
  return drawnBlockAt(view, start, blockEnd, hasSource);
}

/**
 * Gives the code of the block at `start`..`blockEnd` the focus (again),
 * the caret at `caretIn(code)`, after a change of the block made while its
 * code had the focus (an undo, a write-back). The parse after a change runs
 * within a time slice, and on a loaded machine it can stop short of the
 * block: the preview then drops the widget, with the element that had the
 * focus, until the parse gets there. Such a block is brought back at once
 * when it can be; else the code takes the focus once the block is drawn
 * again, and the keys typed meanwhile are held for it and then typed there
 * (see `reenterBlockWhenDrawn`): left to the page they went to the text
 * before the block. A block still drawn keeps the focus in its code until
 * the next frame enters it. `entered` runs with the code once it has the
 * focus again.
 */
function enterCodeWhenDrawn(
  view: EditorView,
  start: number,
  blockEnd: number,
  caretIn: (code: string) => number,
  entered?: (code: HTMLElement) => void,
): void {
  const enter = (widget: HTMLElement) => {
    const code = widget.querySelector<HTMLElement>('[data-block-source]')!;
    widget.classList.add('md-block--editing');
    code.focus({ preventScroll: true });
    setCaretOffset(code, caretIn(sourceText(code)));
    entered?.(code);
  };
  if (!view.contentDOM.contains(document.activeElement)) {
    const widget = codeBlockAt(view, start, blockEnd);
    if (widget) enter(widget);
    else reenterBlockWhenDrawn(view, start, blockEnd, enter, hasSource);
    return;
  }
  const after = view.state;
  let frames = 0;
  const unchanged = () => {
    const active = document.activeElement;
    return (
      view.dom.isConnected &&
      view.state.doc === after.doc &&
      view.state.selection.main.eq(after.selection.main) &&
      (active === null || active === document.body || view.contentDOM.contains(active))
    );
  };
  const look = () => {
    if (!unchanged()) return;
    const widget = codeBlockAt(view, start, blockEnd);
    if (widget) enter(widget);
    else if (++frames < redrawnBlockFrames) requestAnimationFrame(look);
  };
  requestAnimationFrame(look);
}

/** The caret's place in `after` right behind what changed from `before` (an undo's or redo's). */
function caretAfterChange(before: string, after: string): number {
  let prefix = 0;
  while (prefix < before.length && prefix < after.length && before[prefix] === after[prefix])
    prefix++;
  let suffix = 0;
  while (
    suffix < before.length - prefix &&
    suffix < after.length - prefix &&
    before[before.length - 1 - suffix] === after[after.length - 1 - suffix]
  )
    suffix++;
  return after.length - suffix;
}

export interface SourceEditingOptions {
  root: HTMLElement;
  source: HTMLElement;
  /** The block's Markdown for a source text. */
  toMarkdown(text: string): string;
  /** Redraws the rendering from the source text (on each input). */
  onInput?(text: string): void;
  indentOnTab?: boolean;
  codeBlock?: boolean;
  /**
   * Code blocks: when the text's last line closes the block (a fence typed
   * there), the code above it and the block's Markdown with that code; else
   * null. Enter at the end of such a text drops that line and goes on below
   * the block (Shift+Enter keeps it as code).
   */
  closingFence?(text: string): { code: string; markdown: string } | null;
  /**
   * Milliseconds of typing pause before the source is written back; 0 (the
   * default) writes it back on the next frame. A code block waits for a
   * pause: writing the whole block back makes the editor parse, draw and
   * measure it again, which costs more than the key itself.
   */
  writeBackPauseMs?: number;
  /**
   * Enter with the caret at the source's start adds a line above the block
   * and leaves the caret on it, as Enter at a line's start does in the text.
   * For blocks of one line (a definition): left to the browser, the source
   * began with a line feed, its write-back put a blank line in front of the
   * block, and the widget, drawn from one line lower, read its range one
   * character too long, so the next key's write-back went past the block's
   * end (joining the next line to it).
   */
  lineAboveOnEnterAtStart?: boolean;
  /**
   * Draws the source again from the block's Markdown in the document, after
   * an undo or redo changed it there. (A focused source is otherwise kept
   * as the person typed it: the text it shows is what gets written back.)
   */
  redrawFromDocument?(): void;
}

/**
 * Wires a source area: write-back once per frame (or per typing pause, see
 * `writeBackPauseMs`), focus classes, paste, keys, undo.
 */
export function bindSourceEditing(view: EditorView, options: SourceEditingOptions): void {
  const { root, source, toMarkdown, onInput, codeBlock = false, closingFence } = options;
  const indentOnTab = options.indentOnTab ?? true;
  const pauseMs = options.writeBackPauseMs ?? 0;
  /** The scheduled write-back (a frame, or a timer when it waits for a pause); 0 when none. */
  let scheduled = 0;
  const cancelScheduled = () => {
    if (pauseMs > 0) clearTimeout(scheduled);
    else cancelAnimationFrame(scheduled);
    scheduled = 0;
  };
  let composing = false;
  let lastEnterAtEnd = false;
  /** An emptied source's write-back waits for the focus to leave (see `scheduleWriteBack`). */
  let emptyHeld = false;

  /**
   * The block's range as the last write-back left it, with the document it
   * is a range of. On a loaded machine the parse after a write can stop
   * short of the block, and the preview then drops the widget (see
   * `enterCodeWhenDrawn`), which leaves no range to read from it.
   */
  let written: { doc: Text; range: BlockRange } | null = null;
  /**
   * The block's range: its widget's, or where the last write-back left the
   * block while nothing else has changed the document. A key that leaves
   * the block (written back first, by itself or by the shortcut flush) must
   * put the caret after it even when the write made the widget go: left to
   * the dropped widget it did nothing, the focus went with the element, and
   * what was typed next landed elsewhere. Likewise what is typed after such
   * a write is still written to the block.
   */
  const blockRange = (): BlockRange | null =>
    liveBlockRange(view, root) ?? (written?.doc === view.state.doc ? written.range : null);
  /** Writes the source back now (as `markdown` when given), dropping a scheduled write-back. */
  const writeBack = (markdown?: string): boolean => {
    cancelScheduled();
    emptyHeld = false;
    forgetPendingReport(flush);
    forgetWaitingWriteBack(view, flush);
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
   * Keys that reached this source after a write made its widget go, for the
   * code drawn again (see `flush`); dropped when that code does not come.
   */
  let keysForRedrawn: KeyboardEvent[] = [];
  /**
   * The held write-back, run by its schedule or by whatever reads the
   * document first: the window's shortcut flush runs it before a Ctrl key
   * reaches this source's handler. When the write makes the widget of the
   * code being typed in go (see `enterCodeWhenDrawn`), the code takes the
   * focus back once its block is drawn again, and the keys this detached
   * source gets meanwhile are handed to it (see `handOnIfDetached`).
   */
  const flush = () => {
    const typing = document.activeElement === source;
    const caret = typing ? caretOffset(source) : null;
    const range = typing ? liveBlockRange(view, root) : null;
    writeBack();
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
  };
  /**
   * A key this source gets after a write made its widget go acts on the
   * code drawn again: at once when it is back, else once it is. Left to
   * this source it would act on an element no longer on the page (a caret
   * moved there is lost, an undo runs as the editor's). True when handed on.
   */
  const handOnIfDetached = (event: KeyboardEvent): boolean => {
    if (source.isConnected) return false;
    event.preventDefault();
    event.stopPropagation();
    const copy = new KeyboardEvent('keydown', {
      key: event.key,
      code: event.code,
      ctrlKey: event.ctrlKey,
      metaKey: event.metaKey,
      shiftKey: event.shiftKey,
      altKey: event.altKey,
      bubbles: true,
      cancelable: true,
    });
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
  /**
   * One write-back on the next frame, or once typing pauses. Until then the
   * write-back is held as a pending report, so that whatever reads the
   * document (save, close, export, a shortcut's command, a menu's) writes
   * it first; leaving the source, undo and the keys that leave it write it
   * at once. A source emptied while it has the focus is not written back
   * yet: the empty form of some blocks is no block at all ("---", "---" is
   * no front matter; an empty definition is no line), and the widget, its
   * source and the next Backspace that should delete the block would go
   * with it. The empty text is written when the focus leaves, or at once
   * when the editor's changes are asked for (a save).
   */
  const scheduleWriteBack = () => {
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
  const changed = () => {
    onInput?.(sourceText(source));
    scheduleWriteBack();
  };
  const leave = (where: 'before' | 'after', createLine = false) => {
    writeBack();
    exitBlock(view, root, where, createLine, blockRange());
  };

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
    if (!codeBlock || scheduled || emptyHeld) writeBack();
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

  const historyStep = (isRedo: boolean): boolean => {
    writeBack();
    const range = liveBlockRange(view, root);
    const before = sourceText(source);
    const scroll = view.scrollDOM.scrollTop;
    let inside = true;
    let blockEnd = 0;
    const run = isRedo ? redo : undo;
    const ran = run({
      state: view.state,
      dispatch: (tr) => {
        if (range) {
          tr.changes.iterChangedRanges((fromA, toA) => {
            if (fromA < range.from || toA > range.to) inside = false;
          });
        } else inside = false;
        if (inside && range) {
          blockEnd = tr.changes.mapPos(range.to, 1);
          view.dispatch(tr);
          view.dispatch({ selection: EditorSelection.cursor(tr.changes.mapPos(range.from, -1)) });
          if (root.isConnected) options.redrawFromDocument?.();
          view.scrollDOM.scrollTop = scroll;
        } else {
          view.dispatch(tr);
          view.focus();
        }
      },
    });
    if (ran && inside && range) {
      const start = view.state.selection.main.from;
      enterCodeWhenDrawn(view, start, blockEnd, (after) => caretAfterChange(before, after));
    }
    return ran;
  };
  if (codeBlock) undoHandlers.set(source, historyStep);
  if (options.redrawFromDocument) {
    const redraw = options.redrawFromDocument;
    documentRedraws.set(source, () => {
      if (!scheduled && !emptyHeld && root.isConnected) redraw();
    });
  }

  source.addEventListener('keydown', (event) => {
    const mod = event.ctrlKey || event.metaKey;
    const key = event.key;
    const stop = () => {
      event.preventDefault();
      event.stopPropagation();
    };
    if (view.state.readOnly) {
      if (mod && key.toLowerCase() === 'c') return;
      if (mod && key.toLowerCase() === 'a') {
        stop();
        selectAllOf(source);
        return;
      }
      stop();
      return;
    }
    if (codeBlock && key === 'Enter' && !event.altKey && !event.isComposing) {
      stop();
      const text = sourceText(source);
      const offset = caretOffset(source) ?? text.length;
      if (mod) {
        lastEnterAtEnd = false;
        leave('after', true);
        return;
      }
      const closed = offset === text.length && !event.shiftKey ? closingFence?.(text) : null;
      if (closed != null) {
        // A person who types the closing fence means the block to end there,
        // as it would in the text: the fence is not kept as a line of code.
        lastEnterAtEnd = false;
        source.textContent = closed.code;
        onInput?.(closed.code);
        writeBack(closed.markdown);
        exitBlockOntoNewLine(view, root, blockRange());
        return;
      }
      if (lastEnterAtEnd && offset === text.length && text.endsWith('\n')) {
        lastEnterAtEnd = false;
        source.textContent = text.slice(0, -1);
        onInput?.(sourceText(source));
        leave('after', true);
        return;
      }
      lastEnterAtEnd = offset === text.length;
      insertIntoSource(source, '\n');
      changed();
      return;
    }
    if (
      options.lineAboveOnEnterAtStart &&
      key === 'Enter' &&
      !mod &&
      !event.shiftKey &&
      !event.altKey &&
      !event.isComposing &&
      collapsed(source) &&
      caretOffset(source) === 0
    ) {
      stop();
      writeBack();
      exitBlockOntoLineAbove(view, root, blockRange());
      return;
    }
    if (key !== 'Shift') lastEnterAtEnd = false;
    if (isDocumentEdgeKey(event, true)) {
      if (handOnIfDetached(event)) return;
      stop();
      moveToSourceEdge(view, source, event);
      return;
    }
    if (mod) {
      const lower = key.toLowerCase();
      // Select all, undo and redo act on the code.
      if (/^[aziy]$/.test(lower) && handOnIfDetached(event)) return;
      if (lower === 'a') {
        stop();
        selectAllOf(source);
      } else if (lower === 'b' || lower === 'i' || lower === 'u') {
        stop();
      } else if (lower === 'z' || lower === 'y') {
        stop();
        const isRedo = lower === 'y' || event.shiftKey;
        if (codeBlock) historyStep(isRedo);
        else {
          writeBack();
          exitBlock(view, root, 'after');
          (isRedo ? redo : undo)(view);
        }
      }
      return;
    }
    if (key === 'Escape') {
      stop();
      leave('after');
      return;
    }
    if (key === 'ArrowUp' || key === 'ArrowLeft') {
      if (caretOffset(source) === 0 && collapsed(source)) {
        stop();
        leave('before');
      }
      return;
    }
    if (key === 'ArrowDown' || key === 'ArrowRight') {
      if (caretOffset(source) === sourceText(source).length && collapsed(source)) {
        stop();
        leave('after');
      }
      return;
    }
    if (key === 'Backspace' && sourceText(source) === '') {
      stop();
      cancelScheduled();
      emptyHeld = false;
      forgetPendingReport(flush);
      forgetWaitingWriteBack(view, flush);
      deleteBlock(view, root);
      return;
    }
    if (key === 'Tab' && indentOnTab && !event.shiftKey) {
      stop();
      insertIntoSource(source, '  ');
      changed();
    }
  });
}
