// Entering and leaving a block widget: the caret put before or after the
// block, a widget's source opened for editing with the caret at one end,
// Ctrl/Cmd+Home and End in a source or on a selected block, and presses in
// a widget's margin or on an inline widget that put the caret in the text.
import { ensureSyntaxTree, syntaxTreeAvailable } from '@codemirror/language';
import { EditorSelection, type Line, type Text } from '@codemirror/state';
import { EditorView } from '@codemirror/view';
import { liveBlockRange, widgetStartingAt } from '../core';
import { holdTypedKeys } from './heldKeys';
import { pointAtOffset, setCaretOffset, sourceText } from './sourceArea';

/**
 * Ctrl/Cmd+Home or End (with Shift, selecting) in a source: its own start
 * or end, as in any text field. Left to the browser, the keys went to the
 * start or end of the whole editor, and what was typed next landed there.
 */
export function moveToSourceEdge(
  view: EditorView,
  source: HTMLElement,
  event: KeyboardEvent,
): void {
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

/** A block's range in the document. */
export interface BlockRange {
  from: number;
  to: number;
}

/**
 * Leaves a block: before puts the caret at the end of the line above the
 * block (its start on the first line); after puts it past the line feed
 * that follows (the block's end when none does). With `createLine`, a block
 * ending the document gets a line feed after it first. `range` is the
 * block's, read from its widget unless given (the widget may be gone from
 * the page after a write of the block).
 */
export function exitBlock(
  view: EditorView,
  root: HTMLElement,
  where: 'before' | 'after',
  createLine = false,
  range: BlockRange | null = liveBlockRange(view, root),
): void {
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
 * end and the caret goes after it. Nothing when the block has no range
 * (`range`, read from its widget unless given, as for `exitBlock`).
 */
export function exitBlockOntoNewLine(
  view: EditorView,
  root: HTMLElement,
  range: BlockRange | null = liveBlockRange(view, root),
): void {
  if (!range) return;
  root.classList.remove('md-block--editing');
  insertLineAfter(view, range.to, 'input');
}

/**
 * Leaves a block onto a new line right above it, as Enter at the start of a
 * line does in the text: a line feed is inserted at the block's start and
 * the caret stays in front of it, on the new line. Nothing when the block
 * has no range (`range` as for `exitBlock`).
 */
export function exitBlockOntoLineAbove(
  view: EditorView,
  root: HTMLElement,
  range: BlockRange | null = liveBlockRange(view, root),
): void {
  if (!range) return;
  root.classList.remove('md-block--editing');
  view.dispatch({
    changes: { from: range.from, insert: '\n' },
    selection: EditorSelection.cursor(range.from),
    userEvent: 'input',
    scrollIntoView: true,
  });
  view.focus();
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

/** Ctrl/Cmd+Home or End (with `withShift`, also with Shift). */
export function isDocumentEdgeKey(event: KeyboardEvent, withShift = false): boolean {
  if (!(event.ctrlKey || event.metaKey) || event.altKey || (event.shiftKey && !withShift))
    return false;
  return event.key === 'Home' || event.key === 'End';
}

/** A key that types a character (no command modifier, not a composition). */
export function typedCharacter(event: KeyboardEvent): boolean {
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
  if (view.state.readOnly) return false;
  root.classList.add('md-block--editing');
  source.focus({ preventScroll: true });
  setCaretOffset(source, at === 'start' ? 0 : sourceText(source).length);
  scrollBlockIntoView(view, root);
  // The drawing may still change its size in this frame (the editor measures
  // the grown widget): look again on the next one.
  requestAnimationFrame(() => scrollBlockIntoView(view, root));
  return true;
}

/** How the widget drawn on a root is entered when it has no source area (a table's cells). */
const enterers = new WeakMap<HTMLElement, (at: 'start' | 'end') => boolean>();

/** Lets a widget without a source area take part in entering blocks: `enter` focuses its part at `at`. */
export function setBlockEnterer(root: HTMLElement, enter: (at: 'start' | 'end') => boolean): void {
  enterers.set(root, enter);
}

/** Enters a block at its start or end; true when the focus moved. */
export function focusBlock(view: EditorView, root: HTMLElement, at: 'start' | 'end'): boolean {
  const source = root.querySelector<HTMLElement>('[data-block-source]');
  if (source) return startBlockEditing(view, root, source, at);
  const enter = enterers.get(root);
  if (enter) return enter(at);
  if (root.tabIndex >= -1 && root.hasAttribute('tabindex')) {
    root.focus();
    return document.activeElement === root;
  }
  return false;
}

/** Parse time granted at once to draw a block that the parse after a change stopped short of. */
const blockParseBudgetMs = 30;

/**
 * The block widget drawn from `start` that `accepts` takes, or null. When
 * the syntax tree does not reach `blockEnd` yet, it is parsed that far
 * (within a small budget) and the preview drawn from it, so the block is
 * there in the same turn whenever the budget suffices.
 */
export function drawnBlockAt(
  view: EditorView,
  start: number,
  blockEnd: number,
  accepts: (widget: HTMLElement) => boolean = () => true,
): HTMLElement | null {
  const drawn = () => {
    const widget = widgetStartingAt(view, start);
    return widget && accepts(widget) ? widget : null;
  };
  const widget = drawn();
  const end = Math.min(blockEnd, view.state.doc.length);
  if (widget || syntaxTreeAvailable(view.state, end)) return widget;
  if (!ensureSyntaxTree(view.state, end, blockParseBudgetMs)) return null;
  view.dispatch({});
  return drawn();
}

/**
 * How often a block waiting to be drawn checks that its window is shown:
 * a hidden window draws no frame, and must not hold the keys typed
 * meanwhile for good.
 */
const blockWaitCheckMs = 1000;

/**
 * How long a block waits at most to be drawn while its window is shown. A
 * machine under heavy load may draw no frame, and parse nothing, for
 * seconds as the keys arrive: giving up then sent the keys to the text
 * while they were typed for the block.
 */
const blockWaitLimitMs = 20_000;

/** Whether the preview has a drawn block (an atomic range) starting at `start`, drawn on the page or not yet. */
function blockDecoratedAt(view: EditorView, start: number): boolean {
  let found = false;
  for (const ranges of view.state.facet(EditorView.atomicRanges)) {
    ranges(view).between(start, start, (from, to) => {
      if (from === start && to > from) found = true;
      return found ? false : undefined;
    });
    if (found) return true;
  }
  return false;
}

/**
 * Enters the block at `start`..`blockEnd` with `enter` once the preview has
 * drawn its widget (one `accepts` takes), on a later frame. The keys typed
 * in the editor's text meanwhile are held and then replayed in order (see
 * heldKeys.ts), into the block's source when it was entered: they are typed
 * for it, however late the frame. The wait lasts while the block is coming
 * (the parse has not reached its end yet, or its widget is decorated but not
 * yet on the page) and nothing else has happened: a change of the text or
 * the caret, or a key that is not held, ends it (entering a block drawn by
 * then), and so do a hidden window and `blockWaitLimitMs`. A block that
 * does not come (the parse reached its end and drew none) is not entered,
 * and the keys go to the editor's text, as they would have.
 */
function enterBlockWhenDrawn(
  view: EditorView,
  start: number,
  blockEnd: number,
  enter: (widget: HTMLElement) => void,
  accepts?: (widget: HTMLElement) => boolean,
): void {
  const { doc, selection } = view.state;
  let settled = false;
  let timer = 0;
  let waitedMs = 0;
  /** Nothing else has changed the text or the caret since the wait began. */
  const live = () =>
    view.dom.isConnected && view.state.doc === doc && view.state.selection.main.eq(selection.main);
  /** Enters the block if it is drawn; when `giveUp`, or when it cannot come, stops waiting either way. */
  const settle = (giveUp: boolean) => {
    if (settled) return;
    const widget = live() ? drawnBlockAt(view, start, blockEnd, accepts) : null;
    const coming =
      live() &&
      (!syntaxTreeAvailable(view.state, Math.min(blockEnd, doc.length)) ||
        blockDecoratedAt(view, start));
    if (!widget && !giveUp && coming) return;
    settled = true;
    clearTimeout(timer);
    if (widget) enter(widget);
    hold.release();
  };
  const hold = holdTypedKeys(
    view,
    () => settle(true),
    () => !live(),
  );
  const look = () => {
    if (settled) return;
    settle(false);
    if (!settled) requestAnimationFrame(look);
  };
  requestAnimationFrame(look);
  const check = () => {
    waitedMs += blockWaitCheckMs;
    settle(document.visibilityState === 'hidden' || waitedMs >= blockWaitLimitMs);
    if (!settled) timer = window.setTimeout(check, blockWaitCheckMs);
  };
  timer = window.setTimeout(check, blockWaitCheckMs);
}

/**
 * Enters the block the editor has just written at `start`..`blockEnd` (a
 * fence closed by Enter) at its start once the preview has drawn it; the
 * keys typed meanwhile land in its source (see `enterBlockWhenDrawn`).
 */
export function enterNewBlock(view: EditorView, start: number, blockEnd: number): void {
  enterBlockWhenDrawn(view, start, blockEnd, (widget) => focusBlock(view, widget, 'start'));
}

/**
 * Gives the source of the block at `start`..`blockEnd` the focus again
 * with `enter` once the block is drawn again, after a change made while
 * the source had the focus took the widget off the page; the keys typed
 * meanwhile are held for it (see `enterBlockWhenDrawn`). The caret waits at
 * the block's start in the editor's text, which takes the focus: a key
 * that ends the wait acts from there.
 */
export function reenterBlockWhenDrawn(
  view: EditorView,
  start: number,
  blockEnd: number,
  enter: (widget: HTMLElement) => void,
  accepts: (widget: HTMLElement) => boolean,
): void {
  if (!view.state.selection.main.eq(EditorSelection.cursor(start)))
    view.dispatch({ selection: EditorSelection.cursor(start) });
  view.focus();
  enterBlockWhenDrawn(view, start, blockEnd, enter, accepts);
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

/** The nearest non-blank line above (step -1) or below (step 1) line `number` of `doc`, or null. */
export function nearestTextLine(doc: Text, number: number, step: 1 | -1): Line | null {
  for (let n = number + step; n >= 1 && n <= doc.lines; n += step) {
    const line = doc.line(n);
    if (!isBlank(line.text)) return line;
  }
  return null;
}

/** How many frames a block waits to be drawn again after a deletion next to it (see `enterOnceDrawn`). */
const redrawnNeighbourFrames = 60;

/**
 * Enters a block on a later frame, once it is drawn: `find` looks for its
 * widget after each frame and `enter` enters it. Used after a key deleted
 * the blank line between the caret and a block: the deletion touches the
 * end of the block's syntax, so the block is parsed and drawn again, which
 * on a loaded machine can take a few frames. The wait ends, entering
 * nothing, as soon as anything changes the text or the caret, or the focus
 * leaves the editor's text.
 */
export function enterOnceDrawn(
  view: EditorView,
  find: () => HTMLElement | null,
  enter: (widget: HTMLElement) => void,
): void {
  const after = view.state;
  let frames = 0;
  const look = () => {
    const unchanged =
      view.dom.isConnected &&
      view.state.doc === after.doc &&
      view.state.selection.main.eq(after.selection.main) &&
      (document.activeElement === view.contentDOM ||
        !view.contentDOM.contains(document.activeElement));
    if (!unchanged) return;
    const widget = find();
    if (widget) enter(widget);
    else if (++frames < redrawnNeighbourFrames) requestAnimationFrame(look);
  };
  requestAnimationFrame(look);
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
      const line = nearestTextLine(doc, doc.lineAt(range.from).number, -1);
      if (line) caret = line.to;
    } else {
      const line = nearestTextLine(doc, doc.lineAt(range.to).number, 1);
      if (line) caret = line.from;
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
    if (event.button !== 0 || view.state.readOnly) return;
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
