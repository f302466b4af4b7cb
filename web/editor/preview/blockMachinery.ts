// What the preview's block widgets share: block ranges on their elements,
// source areas edited in place and written back to the document, clicks in
// a widget's margin, entering and leaving a block, and selectable blocks
// (rules, images). Every operation reads the widget's range live from the
// DOM, so a widget whose Markdown moved or vanished does nothing instead of
// writing to a wrong place.
import { redo, undo } from '@codemirror/commands';
import { EditorSelection } from '@codemirror/state';
import type { EditorView } from '@codemirror/view';
import { liveBlockRange } from '../core/blockRange';
import { forgetPendingReport, holdPendingReport } from '../core/pendingReports';

/** Marks an element with the range of Markdown it stands for. */
export function setBlockRange(element: HTMLElement, from: number, to: number): void {
  element.dataset.blockFrom = String(from);
  element.dataset.blockTo = String(to);
  element.dataset.blockLen = String(Math.max(0, to - from));
}

function readOnly(view: EditorView): boolean {
  return view.state.readOnly;
}

/** Makes `element` an editable plain-text source area. */
export function makeSourceArea(element: HTMLElement, text: string): void {
  try {
    element.contentEditable = 'plaintext-only';
  } catch {
    element.contentEditable = 'true';
  }
  if (element.contentEditable !== 'plaintext-only') element.contentEditable = 'true';
  element.spellcheck = false;
  element.dataset.blockSource = '1';
  element.textContent = text;
}

/**
 * The line break that ends a source with nothing after it, if any. The
 * browser keeps such a break in an emptied editable element, and puts one
 * after a line break typed at the end, so that the last line has a height:
 * it draws no line of its own, and stands for no line feed.
 */
function placeholderBreak(root: Node): Node | null {
  const walker = (root.ownerDocument ?? document).createTreeWalker(
    root,
    NodeFilter.SHOW_ELEMENT | NodeFilter.SHOW_TEXT,
  );
  let last: Node | null = null;
  for (let node = walker.lastChild(); node; node = walker.lastChild()) last = node;
  if (!last) return null;
  walker.currentNode = last;
  for (let node: Node | null = last; node && node !== root; node = walker.previousNode()) {
    if (node.nodeType === Node.TEXT_NODE) {
      if ((node.nodeValue ?? '') !== '') return null;
    } else if ((node as Element).tagName === 'BR') {
      return (node as Element).hasAttribute('data-code-end') ? null : node;
    }
  }
  return null;
}

/**
 * The text of a source area: text nodes as they are, a line break as "\n"
 * (except the caret helper marked "data-code-end" and the browser's break
 * that ends the source, see `placeholderBreak`), and a div or paragraph
 * starting a new line when the text so far does not end in one. With
 * `stopAt` (a node and offset), the walk returns the text before that point.
 * An emptied source therefore reads as "", whatever the browser left in it.
 */
export function sourceText(root: Node, stopAt?: { node: Node; offset: number }): string {
  let text = '';
  let stopped = false;
  const placeholder = placeholderBreak(root);
  const visit = (node: Node) => {
    if (stopped) return;
    if (stopAt && node === stopAt.node && node.nodeType !== Node.TEXT_NODE) {
      const children = Array.from(node.childNodes);
      for (let i = 0; i < stopAt.offset && i < children.length; i++) visit(children[i]);
      stopped = true;
      return;
    }
    if (node.nodeType === Node.TEXT_NODE) {
      const value = node.nodeValue ?? '';
      if (stopAt && node === stopAt.node) {
        text += value.slice(0, stopAt.offset);
        stopped = true;
        return;
      }
      text += value;
      return;
    }
    if (node.nodeType !== Node.ELEMENT_NODE) return;
    const element = node as HTMLElement;
    if (element.tagName === 'BR') {
      if (!element.hasAttribute('data-code-end') && element !== placeholder) text += '\n';
      return;
    }
    if ((element.tagName === 'DIV' || element.tagName === 'P') && node !== root) {
      if (text !== '' && !text.endsWith('\n')) text += '\n';
    }
    for (const child of Array.from(node.childNodes)) visit(child);
  };
  visit(root);
  return text;
}

/** The caret's offset in a source area's text, or null when the selection is elsewhere. */
export function caretOffset(source: HTMLElement): number | null {
  const selection = source.ownerDocument.getSelection();
  if (!selection || selection.rangeCount === 0) return null;
  const range = selection.getRangeAt(0);
  if (!source.contains(range.endContainer)) return null;
  return sourceText(source, { node: range.endContainer, offset: range.endOffset }).length;
}

/**
 * The DOM point at `offset` of a source area's text (clamped). An offset
 * right after a line feed is put at the start of the next text, not at the
 * end of the text holding the feed: where each line is an element of its
 * own (code), what is typed there belongs to the next line's element.
 */
function pointAtOffset(source: HTMLElement, offset: number): { node: Node; offset: number } {
  let remaining = Math.max(0, offset);
  const walker = source.ownerDocument.createTreeWalker(source, NodeFilter.SHOW_TEXT);
  let last: Text | null = null;
  for (let node = walker.nextNode() as Text | null; node; node = walker.nextNode() as Text | null) {
    last = node;
    const length = node.length;
    if (remaining < length || (remaining === length && !node.data.endsWith('\n')))
      return { node, offset: remaining };
    remaining -= length;
  }
  // After a final line feed, the caret stands before the code's end break:
  // a place after the feed inside a line element is no place of its own to
  // the browser, which would type before the feed.
  const end = last?.data.endsWith('\n') ? source.querySelector(':scope > br[data-code-end]') : null;
  if (end) return { node: source, offset: Array.prototype.indexOf.call(source.childNodes, end) };
  return last ? { node: last, offset: last.length } : { node: source, offset: 0 };
}

/** Puts the caret at `offset` of a source area's text (clamped). */
export function setCaretOffset(source: HTMLElement, offset: number): void {
  const selection = source.ownerDocument.getSelection();
  if (!selection) return;
  const point = pointAtOffset(source, offset);
  const range = source.ownerDocument.createRange();
  range.setStart(point.node, point.offset);
  range.collapse(true);
  selection.removeAllRanges();
  selection.addRange(range);
}

/**
 * Ctrl/Cmd+Home or End (with Shift, selecting) in a source: its own start
 * or end, as in any text field. Left to the browser, the keys went to the
 * start or end of the whole editor, and what was typed next landed there.
 */
function moveToSourceEdge(view: EditorView, source: HTMLElement, event: KeyboardEvent): void {
  const selection = source.ownerDocument.getSelection();
  if (!selection) return;
  const point = pointAtOffset(source, event.key === 'Home' ? 0 : sourceText(source).length);
  if (event.shiftKey && selection.rangeCount > 0 && source.contains(selection.anchorNode)) {
    selection.extend(point.node, point.offset);
  } else {
    selection.collapse(point.node, point.offset);
  }
  scrollCaretIntoView(view, selection);
}

/** Space kept between what is scrolled into view in a widget and the window's edge. */
const scrollMargin = 8;

/** Scrolls the editor so that the focus end of a selection in a source shows. */
function scrollCaretIntoView(view: EditorView, selection: Selection): void {
  if (selection.rangeCount === 0 || !selection.focusNode) return;
  const range = selection.getRangeAt(0).cloneRange();
  range.setStart(selection.focusNode, selection.focusOffset);
  range.collapse(true);
  const caret = range.getClientRects()[0] ?? range.getBoundingClientRect();
  const element =
    selection.focusNode instanceof Element
      ? selection.focusNode
      : selection.focusNode.parentElement;
  const box = caret && caret.height > 0 ? caret : element?.getBoundingClientRect();
  if (!box) return;
  const scroller = view.scrollDOM.getBoundingClientRect();
  if (box.bottom > scroller.bottom)
    view.scrollDOM.scrollTop += box.bottom - scroller.bottom + scrollMargin;
  else if (box.top < scroller.top)
    view.scrollDOM.scrollTop -= scroller.top - box.top + scrollMargin;
}

/** Inserts text at the caret of a source area (or appends it when the selection is elsewhere). */
export function insertIntoSource(source: HTMLElement, inserted: string): void {
  const text = sourceText(source);
  const selection = source.ownerDocument.getSelection();
  let start = text.length;
  let end = text.length;
  if (selection && selection.rangeCount > 0) {
    const range = selection.getRangeAt(0);
    if (source.contains(range.startContainer) && source.contains(range.endContainer)) {
      start = sourceText(source, { node: range.startContainer, offset: range.startOffset }).length;
      end = sourceText(source, { node: range.endContainer, offset: range.endOffset }).length;
    }
  }
  source.textContent = text.slice(0, start) + inserted + text.slice(end);
  setCaretOffset(source, start + inserted.length);
}

/** True while a source's text is being written back (sources ignore their input then). */
let writingBack = false;

/**
 * Replaces the block's range with `markdown` when it differs; false when the
 * block has no range. Without a `userEvent` (a source's own write-back) the
 * change joins the history event of the write-back before it when the
 * history's group delay has not passed, as typed characters do: a source is
 * written back once per frame, and one undo should take back a word typed
 * there, not its last frame. (The history joins only typing, deletions and
 * changes without a user event.)
 */
function writeBlock(
  view: EditorView,
  root: HTMLElement,
  markdown: string,
  userEvent?: string,
): boolean {
  const range = liveBlockRange(view, root);
  if (!range) return false;
  if (view.state.sliceDoc(range.from, range.to) === markdown) return true;
  writingBack = true;
  try {
    view.dispatch({
      changes: { from: range.from, to: range.to, insert: markdown },
      ...(userEvent === undefined ? {} : { userEvent }),
    });
  } finally {
    writingBack = false;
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

/**
 * Leaves a block: before puts the caret at the end of the line above the
 * block (its start on the first line); after puts it past the line feed
 * that follows (the block's end when none does). With `createLine`, a block
 * ending the document gets a line feed after it first.
 */
export function exitBlock(
  view: EditorView,
  root: HTMLElement,
  where: 'before' | 'after',
  createLine = false,
): void {
  const range = liveBlockRange(view, root);
  if (!range) return;
  root.classList.remove('md-block--editing');
  const { doc } = view.state;
  if (where === 'after' && createLine && range.to >= doc.length) {
    insertLineAfter(view, range.to, 'input.block-exit');
    return;
  }
  let caret: number;
  if (where === 'before') {
    const line = doc.lineAt(range.from);
    caret = line.number > 1 ? doc.line(line.number - 1).to : range.from;
  } else {
    caret = doc.sliceString(range.to, range.to + 1) === '\n' ? range.to + 1 : range.to;
  }
  view.dispatch({ selection: EditorSelection.cursor(caret), scrollIntoView: true });
  view.focus();
}

/**
 * Leaves a block onto a new line right after it, as Enter at the end of the
 * block's last line does in the text: a line feed is inserted at the block's
 * end and the caret goes after it. Nothing when the block has no range.
 */
export function exitBlockOntoNewLine(view: EditorView, root: HTMLElement): void {
  const range = liveBlockRange(view, root);
  if (!range) return;
  root.classList.remove('md-block--editing');
  insertLineAfter(view, range.to, 'input');
}

/** Inserts a line feed at `end` (a block's end), puts the caret after it and gives the editor the focus. */
function insertLineAfter(view: EditorView, end: number, userEvent: string): void {
  view.dispatch({
    changes: { from: end, insert: '\n' },
    selection: EditorSelection.cursor(end + 1),
    userEvent,
    scrollIntoView: true,
  });
  view.focus();
}

function isDocumentEdgeKey(event: KeyboardEvent, withShift = false): boolean {
  if (!(event.ctrlKey || event.metaKey) || event.altKey || (event.shiftKey && !withShift))
    return false;
  return event.key === 'Home' || event.key === 'End';
}

/** A key that types a character (no command modifier, not a composition). */
function typedCharacter(event: KeyboardEvent): boolean {
  return (
    [...event.key].length === 1 &&
    !event.ctrlKey &&
    !event.metaKey &&
    !event.altKey &&
    !event.isComposing
  );
}

/**
 * Mod+Home / Mod+End pressed on a selected block or a widget's control: the
 * caret goes to the document's start or end in the editor, which takes the
 * focus, as the keys do in the text. (Left to the browser, the keys move
 * nowhere from there, and typing then lands nowhere.) In a widget's source
 * the keys stay the source's, as in any text field. False when `event` is
 * not one of these keys.
 */
export function documentEdgeKey(view: EditorView, event: KeyboardEvent): boolean {
  if (!isDocumentEdgeKey(event)) return false;
  const caret = event.key === 'Home' ? 0 : view.state.doc.length;
  view.dispatch({ selection: EditorSelection.cursor(caret), scrollIntoView: true });
  view.focus();
  return true;
}

/**
 * Scrolls the editor so that a widget opened for editing shows whole, its
 * source and its drawing: opening shows the source above the drawing, so a
 * widget at the window's bottom grows out of it. A widget taller than the
 * window shows from its top, where the source is.
 */
function scrollBlockIntoView(view: EditorView, root: HTMLElement): void {
  if (!root.isConnected) return;
  const scroller = view.scrollDOM.getBoundingClientRect();
  const box = root.getBoundingClientRect();
  let delta = 0;
  if (box.bottom > scroller.bottom) delta = box.bottom - scroller.bottom + scrollMargin;
  if (box.top - delta < scroller.top) delta = box.top - scroller.top - scrollMargin;
  if (delta !== 0) view.scrollDOM.scrollTop += delta;
}

/**
 * Starts editing a widget's source: the editing class, the focus, the caret
 * at its start or end, and the widget scrolled into view once it has grown.
 */
export function startBlockEditing(
  view: EditorView,
  root: HTMLElement,
  source: HTMLElement,
  at: 'start' | 'end',
): boolean {
  if (readOnly(view)) return false;
  root.classList.add('md-block--editing');
  source.focus({ preventScroll: true });
  setCaretOffset(source, at === 'start' ? 0 : sourceText(source).length);
  scrollBlockIntoView(view, root);
  // The drawing may still change its size in this frame (the editor measures
  // the grown widget): look again on the next one.
  requestAnimationFrame(() => scrollBlockIntoView(view, root));
  return true;
}

/** Focus for the cells of a table widget; null until tables fill it. */
export let focusTableCell: ((root: HTMLElement, at: 'start' | 'end') => boolean) | null = null;

/** Lets the table widget take part in entering blocks. */
export function setTableCellFocus(
  handler: ((root: HTMLElement, at: 'start' | 'end') => boolean) | null,
): void {
  focusTableCell = handler;
}

/** Enters a block at its start or end; true when the focus moved. */
export function focusBlock(view: EditorView, root: HTMLElement, at: 'start' | 'end'): boolean {
  const source = root.querySelector<HTMLElement>('[data-block-source]');
  if (source) return startBlockEditing(view, root, source, at);
  if (focusTableCell && root.classList.contains('md-table-widget')) return focusTableCell(root, at);
  if (root.tabIndex >= -1 && root.hasAttribute('tabindex')) {
    root.focus();
    return document.activeElement === root;
  }
  return false;
}

/** The drawn widget whose live range starts at `pos`, if any. */
export function widgetStartingAt(view: EditorView, pos: number): HTMLElement | null {
  for (const element of view.contentDOM.querySelectorAll<HTMLElement>('[data-block-len]')) {
    const range = liveBlockRange(view, element);
    if (range && range.from === pos) return element;
  }
  return null;
}

/** The drawn widget whose live range ends at `pos`, if any. */
export function widgetEndingAt(view: EditorView, pos: number): HTMLElement | null {
  for (const element of view.contentDOM.querySelectorAll<HTMLElement>('[data-block-len]')) {
    const range = liveBlockRange(view, element);
    if (range && range.to === pos) return element;
  }
  return null;
}

/** On the next frames (up to four), enters the widget starting at `pos` once it is drawn. */
export function focusBlockAt(view: EditorView, pos: number, tries = 4): void {
  requestAnimationFrame(() => {
    if (!view.dom.isConnected) return;
    const widget = widgetStartingAt(view, pos);
    if (widget) focusBlock(view, widget, 'start');
    else if (tries > 1) focusBlockAt(view, pos, tries - 1);
  });
}

function isBlank(text: string): boolean {
  return text.trim() === '';
}

/**
 * A press in a widget's margin (its root, outside the box) puts the caret on
 * the nearest non-blank line above or below the widget.
 */
export function bindMarginClicks(view: EditorView, root: HTMLElement, box: HTMLElement): void {
  root.addEventListener('mousedown', (event) => {
    if (event.button !== 0 || event.target !== root) return;
    const bounds = box.getBoundingClientRect();
    const above = event.clientY < bounds.top;
    const below = event.clientY > bounds.bottom;
    if (!above && !below) return;
    const range = liveBlockRange(view, root);
    if (!range) return;
    event.preventDefault();
    event.stopPropagation();
    const { doc } = view.state;
    let caret = above ? range.from : range.to;
    if (above) {
      for (let n = doc.lineAt(range.from).number - 1; n >= 1; n--) {
        const line = doc.line(n);
        if (!isBlank(line.text)) {
          caret = line.to;
          break;
        }
      }
    } else {
      for (let n = doc.lineAt(range.to).number + 1; n <= doc.lines; n++) {
        const line = doc.line(n);
        if (!isBlank(line.text)) {
          caret = line.from;
          break;
        }
      }
    }
    view.dispatch({ selection: EditorSelection.cursor(caret), scrollIntoView: true });
    view.focus();
  });
}

/** An inline widget clicked puts the caret into its Markdown, which the reveal rule then shows. */
export function bindClickToCaret(view: EditorView, element: HTMLElement): void {
  if (element.dataset.blockClickBound === '1') return;
  element.dataset.blockClickBound = '1';
  element.addEventListener('mousedown', (event) => {
    if (event.button !== 0 || readOnly(view)) return;
    const range = liveBlockRange(view, element);
    if (!range) return;
    const start = view.state.selection.main.from;
    if (start >= range.from && start < range.to) return;
    event.preventDefault();
    event.stopPropagation();
    let caret = view.posAtCoords({ x: event.clientX, y: event.clientY });
    if (caret === null || caret < range.from || caret >= range.to) {
      const box = element.getBoundingClientRect();
      if (box.width <= 0 || box.height <= 0) caret = range.from;
      else {
        const clamp = (v: number) => Math.min(1, Math.max(0, v));
        const fy = clamp((event.clientY - box.top) / box.height);
        const fx = clamp((event.clientX - box.left) / box.width);
        caret =
          range.from + Math.floor(Math.max(1, range.to - range.from) * (0.82 * fy + 0.18 * fx));
      }
      caret = Math.min(Math.max(caret, range.from), Math.max(range.from, range.to - 1));
    }
    view.dispatch({ selection: EditorSelection.cursor(caret), scrollIntoView: true });
    view.focus();
  });
}

/** A block selected as a whole (rules, images): focus, delete, edit, leave with the keys. */
export function makeSelectableBlock(view: EditorView, root: HTMLElement, edit?: () => void): void {
  root.tabIndex = -1;
  root.addEventListener('mousedown', (event) => {
    if (event.button !== 0) return;
    event.preventDefault();
    root.focus();
  });
  root.addEventListener('focus', () => root.classList.add('md-block--selected'));
  root.addEventListener('blur', () => root.classList.remove('md-block--selected'));
  root.addEventListener('dblclick', () => {
    if (edit && !readOnly(view)) edit();
  });
  root.addEventListener('keydown', (event) => {
    if (event.target !== root) return;
    if (documentEdgeKey(view, event)) {
      event.preventDefault();
      event.stopPropagation();
      return;
    }
    // A character typed on a selected block goes on after it: the caret
    // leaves the block (a block ending the document gets a line after it)
    // before the browser delivers the character, to the editor.
    if (typedCharacter(event) && !readOnly(view)) {
      exitBlock(view, root, 'after', true);
      return;
    }
    const handled = (() => {
      switch (event.key) {
        case 'Backspace':
        case 'Delete':
          if (readOnly(view)) return false;
          deleteBlock(view, root);
          return true;
        case 'Enter':
          if (edit && !readOnly(view)) edit();
          return true;
        case 'Escape':
        case 'ArrowDown':
        case 'ArrowRight':
          exitBlock(view, root, 'after');
          return true;
        case 'ArrowUp':
        case 'ArrowLeft':
          exitBlock(view, root, 'before');
          return true;
        default:
          return false;
      }
    })();
    if (handled) {
      event.preventDefault();
      event.stopPropagation();
    }
  });
}

/** Undo handlers of focused code elements; the editor's undo and redo ask here first. */
const undoHandlers = new WeakMap<Element, (redo: boolean) => boolean>();

/** Runs the undo (or redo) handler of the focused element; false when it has none. */
export function runFocusedUndoHandler(isRedo: boolean): boolean {
  const active = document.activeElement;
  const handler = active ? undoHandlers.get(active) : undefined;
  return handler ? handler(isRedo) : false;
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
   * Draws the source again from the block's Markdown in the document, after
   * an undo or redo changed it there. (A focused source is otherwise kept
   * as the person typed it: the text it shows is what gets written back.)
   */
  redrawFromDocument?(): void;
}

/** Each view's source write-backs still waiting for their frame or typing pause. */
const waitingWriteBacks = new WeakMap<EditorView, Set<() => void>>();

/**
 * Writes back now every source of `view` whose write-back is still waiting.
 * The editor asks for it before its preview goes away (a mode switch, the
 * editor closed), since a source no longer drawn has no place to write to.
 */
export function flushSourceWriteBacks(view: EditorView): void {
  const waiting = waitingWriteBacks.get(view);
  if (waiting) for (const flush of [...waiting]) flush();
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

  /** Writes the source back now (as `markdown` when given), dropping a scheduled write-back. */
  const writeBack = (markdown?: string): boolean => {
    cancelScheduled();
    emptyHeld = false;
    forgetPendingReport(flush);
    waitingWriteBacks.get(view)?.delete(flush);
    return writeBlock(view, root, markdown ?? toMarkdown(sourceText(source)));
  };
  const flush = () => {
    writeBack();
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
    let waiting = waitingWriteBacks.get(view);
    if (!waiting) waitingWriteBacks.set(view, (waiting = new Set()));
    waiting.add(flush);
    const due = () => {
      scheduled = 0;
      if (sourceText(source) === '' && document.activeElement === source) emptyHeld = true;
      else flush();
    };
    scheduled = pauseMs > 0 ? window.setTimeout(due, pauseMs) : requestAnimationFrame(due);
  };
  const changed = () => {
    onInput?.(sourceText(source));
    scheduleWriteBack();
  };
  const leave = (where: 'before' | 'after', createLine = false) => {
    writeBack();
    exitBlock(view, root, where, createLine);
  };

  source.addEventListener('input', () => {
    if (writingBack || composing || readOnly(view)) return;
    changed();
  });
  source.addEventListener('compositionstart', () => {
    composing = true;
  });
  source.addEventListener('compositionend', () => {
    composing = false;
    if (!readOnly(view)) changed();
  });
  source.addEventListener('focus', () => {
    if (!readOnly(view)) root.classList.add('md-block--editing');
  });
  source.addEventListener('blur', () => {
    if (!codeBlock || scheduled || emptyHeld) writeBack();
    requestAnimationFrame(() => {
      if (!root.contains(document.activeElement)) root.classList.remove('md-block--editing');
    });
  });
  source.addEventListener('paste', (event) => {
    event.preventDefault();
    if (readOnly(view)) return;
    insertIntoSource(source, event.clipboardData?.getData('text/plain') ?? '');
    changed();
  });

  const historyStep = (isRedo: boolean): boolean => {
    writeBack();
    const range = liveBlockRange(view, root);
    const before = sourceText(source);
    const scroll = view.scrollDOM.scrollTop;
    let inside = true;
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
      requestAnimationFrame(() => {
        const widget = widgetStartingAt(view, start);
        const code = widget?.querySelector<HTMLElement>('[data-block-source]');
        if (!widget || !code) return;
        const after = sourceText(code);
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
        widget.classList.add('md-block--editing');
        code.focus({ preventScroll: true });
        setCaretOffset(code, after.length - suffix);
      });
    }
    return ran;
  };
  if (codeBlock) undoHandlers.set(source, historyStep);

  source.addEventListener('keydown', (event) => {
    const mod = event.ctrlKey || event.metaKey;
    const key = event.key;
    const stop = () => {
      event.preventDefault();
      event.stopPropagation();
    };
    if (readOnly(view)) {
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
        exitBlockOntoNewLine(view, root);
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
    if (key !== 'Shift') lastEnterAtEnd = false;
    if (isDocumentEdgeKey(event, true)) {
      stop();
      moveToSourceEdge(view, source, event);
      return;
    }
    if (mod) {
      const lower = key.toLowerCase();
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
      waitingWriteBacks.get(view)?.delete(flush);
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

function collapsed(source: HTMLElement): boolean {
  const selection = source.ownerDocument.getSelection();
  return !selection || selection.isCollapsed;
}

function selectAllOf(element: HTMLElement): void {
  const selection = element.ownerDocument.getSelection();
  if (!selection) return;
  const range = element.ownerDocument.createRange();
  range.selectNodeContents(element);
  selection.removeAllRanges();
  selection.addRange(range);
}
