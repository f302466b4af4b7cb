// The live preview's state: decorations for a window of the document (the
// view's viewport and a margin), rebuilt when the text, the window, the
// syntax tree or the settings change, and filtered by the reveal rule when
// only the caret moves. The cost of a keystroke is that of the window,
// whatever the document's size; whole-document facts (definitions, footnote
// numbers, front matter) are kept between edits that cannot change them.
import { syntaxTree } from '@codemirror/language';
import {
  RangeSet,
  RangeValue,
  type Range,
  StateEffect,
  StateField,
  type EditorState,
  type Extension,
  type Transaction,
} from '@codemirror/state';
import {
  Decoration,
  EditorView,
  ViewPlugin,
  type DecorationSet,
  type ViewUpdate,
  type WidgetType,
} from '@codemirror/view';
import type { Tree } from '@lezer/common';
import {
  isChunkedTree,
  unparsedRanges,
  visibleDecorations,
  currentSearchMatch,
  setSearchMatch,
} from '../core';
import { afterNextPaint } from '../../base';
import { focusedBlockWidget } from '../blocks';
import type { SharedEditorOptions } from '../core';
import { nextDrawGeneration } from './widgets';
import { onDrawingModuleArrived } from './widgets';
import { pendingFencesOf } from './pendingFences';
import { readDocumentFacts, updateDocumentFacts, type DocumentFacts } from './textReading';
import { buildPreviewDecorations, type PreviewWindow } from './previewPass';

/** Rebuilds every decoration (file path, read-only state, language or theme changed). */
export const refreshPreviewEffect = StateEffect.define<null>();
/**
 * Rebuilds the decorations without raising the drawing generation: only the
 * widgets drawn while KaTeX or the highlighter loaded differ from their new
 * selves, and only they are drawn again.
 */
export const redrawWaitingEffect = StateEffect.define<null>();
/** Moves the window the decorations cover. */
export const setPreviewWindow = StateEffect.define<PreviewWindow>();

/** Text on each side of the viewport that is decorated ahead of scrolling. */
export const previewMargin = 6000;
/** Text on each side of the viewport that must be decorated; less asks for a move. */
const neededSlack = previewMargin / 3;
/** Text on each side of the viewport decorated in the frame of a move (the rest follows it). */
const nearMargin = previewMargin / 2;
/** The window around the caret before the view has reported a viewport. */
const initialSpan = 24000;

class AtomicMark extends RangeValue {}
const atomicMark = new AtomicMark();

/**
 * The decorations of a pass in two parts, by what they do to the view's
 * layout. `shaping`: block widgets and replacements across a line break,
 * which the view must know to lay out its lines, so it counts them in the
 * heights it estimates for lines it has not drawn. `flowing`: marks, hidden
 * syntax and widgets within a line, which the view only draws. Hidden syntax
 * counted in those estimates (a changelog line whose link addresses are
 * hidden is a third of its text) made every move of the window shrink the
 * lines it began to decorate and grow those it left, above the scroll
 * position too: the same scroll position then showed other text and the
 * view drew, measured and drew again. Left out, a line is estimated by its
 * text wherever the window is, as in source mode, and measured once drawn.
 */
export interface PreviewParts {
  shaping: DecorationSet;
  flowing: DecorationSet;
}

export interface PreviewState {
  window: PreviewWindow;
  facts: DocumentFacts;
  lines: DecorationSet;
  /** Every mark, hidden range and widget of the pass. */
  statics: DecorationSet;
  /** The same, in their two parts. */
  parts: PreviewParts;
  atomic: RangeSet<AtomicMark>;
  /** What is drawn of `parts`: the reveal rule has taken out what the caret opened. */
  visible: PreviewParts;
  tree: Tree;
  /** Bumped on refresh: widgets drawn in the language or theme of the moment are drawn again. */
  generation: number;
}

function suspended(state: EditorState, options: SharedEditorOptions): boolean {
  return options.readOnly || state.readOnly || currentSearchMatch(state) !== null;
}

function build(
  state: EditorState,
  window: PreviewWindow,
  facts: DocumentFacts,
  options: SharedEditorOptions,
  generation: number,
): PreviewState {
  let result;
  try {
    result = buildPreviewDecorations(state, window, { filePath: options.filePath, facts });
  } catch (error) {
    // A fault in the pass must not take the editor down: the text shows plain.
    console.error('live preview pass failed', error);
    result = { lines: [], statics: [], atomic: [] };
  }
  const parts = partsOf(state, result.statics);
  const atomic = RangeSet.of(
    result.atomic.map((range) => atomicMark.range(range.from, range.to)),
    true,
  );
  return {
    window,
    facts,
    lines: Decoration.set(result.lines, true),
    statics: Decoration.set(result.statics, true),
    parts,
    atomic,
    visible: visibleParts(parts, state, options),
    tree: syntaxTree(state),
    generation,
  };
}

/** Whether `range` shapes the view's lines: a block, or a replacement reaching past its line's end. */
function shapesLines(state: EditorState, range: Range<Decoration>): boolean {
  const { from, to, value } = range;
  if (value.spec.block) return true;
  return value.point && to > from && state.doc.lineAt(from).to < to;
}

/** `ranges` split into their two parts (see PreviewParts). */
function partsOf(state: EditorState, ranges: readonly Range<Decoration>[]): PreviewParts {
  const shaping: Range<Decoration>[] = [];
  const flowing: Range<Decoration>[] = [];
  for (const range of ranges) (shapesLines(state, range) ? shaping : flowing).push(range);
  return { shaping: Decoration.set(shaping, true), flowing: Decoration.set(flowing, true) };
}

function visibleParts(
  parts: PreviewParts,
  state: EditorState,
  options: SharedEditorOptions,
): PreviewParts {
  const off = suspended(state, options);
  return {
    shaping: visibleDecorations(parts.shaping, state, off),
    flowing: visibleDecorations(parts.flowing, state, off),
  };
}

/**
 * `next` with the block widget of `old` that holds the keyboard focus (a
 * table cell being typed in) carried over, its range mapped through the change, when
 * `next` draws no block over its range. The pass may miss a block for a
 * moment: the parse of a transaction stops after its time budget, which a
 * busy processor can spend before it reaches the block, and a window
 * moved away from the caret leaves it out. Drawing the block anew once it
 * is found again would destroy the element being typed in, and the keys
 * after it would land in the text; kept, it is updated in place as soon as
 * the pass finds it.
 */
function keepFocusedBlock(
  old: PreviewState,
  next: PreviewState,
  tr: Transaction,
  options: SharedEditorOptions,
  view: EditorView | null,
): PreviewState {
  const held = view ? focusedBlockWidget(view) : null;
  if (!held) return next;
  const kept: Range<Decoration>[] = [];
  old.statics.between(0, tr.startState.doc.length, (oldFrom, oldTo, decoration) => {
    const widget = decoration.spec.widget as WidgetType | undefined;
    const same = widget === held || (widget?.constructor === held.constructor && held.eq(widget));
    if (!decoration.spec.block || !same) return;
    // Text written over the whole block (a table's write-back) stays the
    // block's: its edges take in what was inserted at them.
    const from = tr.changes.mapPos(oldFrom, -1);
    const to = tr.changes.mapPos(oldTo, 1);
    if (from >= to) return false;
    let drawn = false;
    next.statics.between(from, to, (a, b, other) => {
      if (!other.spec.block || b <= from || a >= to) return;
      drawn = true;
      return false;
    });
    if (!drawn) kept.push(decoration.range(from, to));
    return false;
  });
  if (kept.length === 0) return next;
  const parts = { ...next.parts, shaping: next.parts.shaping.update({ add: kept, sort: true }) };
  return {
    ...next,
    statics: next.statics.update({ add: kept, sort: true }),
    parts,
    atomic: next.atomic.update({
      add: kept.map((range) => atomicMark.range(range.from, range.to)),
      sort: true,
    }),
    visible: visibleParts(parts, tr.state, options),
  };
}

/** Whether a block decoration spanning exactly `from`-`to` is drawn. */
function blockDrawn(visible: DecorationSet, from: number, to: number): boolean {
  let drawn = false;
  visible.between(from, to, (a, b, decoration) => {
    if (a !== from || b !== to || !decoration.spec.block) return;
    drawn = true;
    return false;
  });
  return drawn;
}

/**
 * The atomic ranges of `value` for the caret of `state`: those of the drawn
 * blocks. A block the reveal rule opened around the caret (an image line
 * being typed) is text again, so the caret moves through it by character.
 */
export function atomicRangesShown(value: PreviewState, state: EditorState): RangeSet<RangeValue> {
  const caret = state.selection.main.head;
  const opened = (from: number, to: number) =>
    from < caret && caret < to && !blockDrawn(value.visible.shaping, from, to);
  let any = false;
  value.atomic.between(caret, caret, (from, to) => {
    if (opened(from, to)) any = true;
  });
  if (!any) return value.atomic;
  return value.atomic.update({
    filterFrom: caret,
    filterTo: caret,
    filter: (from, to) => !opened(from, to),
  });
}

/** Whether a tree holds the syntax of the whole window (parsed that far, no skipped text in it). */
function treeCovers(tree: Tree, window: PreviewWindow): boolean {
  if (tree.length < window.to) return false;
  if (!isChunkedTree(tree)) return true;
  return !unparsedRanges(tree).some((range) => range.from < window.to && range.to > window.from);
}

function windowAround(state: EditorState, pos: number): PreviewWindow {
  return {
    from: Math.max(0, pos - initialSpan / 2),
    to: Math.min(state.doc.length, pos + initialSpan / 2),
  };
}

function mapWindow(window: PreviewWindow, tr: Transaction): PreviewWindow {
  return { from: tr.changes.mapPos(window.from, -1), to: tr.changes.mapPos(window.to, 1) };
}

/** The widest window decorated; a wider one (a line of megabytes in view) is cut around the caret. */
const maxWindowSpan = 200_000;

/**
 * `range` cut to at most `span` characters around `head`. The viewport
 * holds whole lines, so one line of megabytes would otherwise make the
 * window (and the pass of every keystroke) all of it.
 */
function aroundCaret(range: PreviewWindow, head: number, span: number): PreviewWindow {
  if (range.to - range.from <= span) return range;
  const from = Math.max(range.from, Math.min(head - span / 2, range.to - span));
  return { from, to: from + span };
}

/** What the view draws of a pass but leaves out of its heights. */
interface InlineDecorations {
  lines: DecorationSet;
  flowing: DecorationSet;
}

function covers(window: PreviewWindow, range: { from: number; to: number }): boolean {
  return window.from <= range.from && window.to >= range.to;
}

/**
 * The viewport of `view` with `margin` characters on each side, cut around
 * the caret to `span` characters.
 */
function aroundViewport(view: EditorView, margin: number, span: number): PreviewWindow {
  const { from, to } = view.viewport;
  return aroundCaret(
    { from: Math.max(0, from - margin), to: Math.min(view.state.doc.length, to + margin) },
    view.state.selection.main.head,
    span,
  );
}

/** A pass made for `state` ahead of the window's move (see the stand-in below). */
interface StandIn {
  state: EditorState;
  built: PreviewState;
}

/**
 * Whether the window's move of `tr` to `window` can take the stand-in's
 * pass as it is: made over that window, from the same text, syntax tree,
 * pending fences, document facts and drawing generation.
 */
function standInFits(
  standIn: StandIn | null,
  value: PreviewState,
  tr: Transaction,
  window: PreviewWindow,
): standIn is StandIn {
  if (!standIn) return false;
  const { state, built } = standIn;
  return (
    built.window.from === window.from &&
    built.window.to === window.to &&
    state.doc === tr.state.doc &&
    built.tree === syntaxTree(tr.state) &&
    pendingFencesOf(state) === pendingFencesOf(tr.state) &&
    built.facts === value.facts &&
    built.generation === value.generation
  );
}

/** The preview decoration field, its window plugin and what it provides to the view. */
export function previewDecorationsExtension(options: SharedEditorOptions): Extension {
  // The view this extension was made for (each editor makes its own), known
  // once the view is up: a block kept drawn for its focus must be focused in
  // this view, not in another editor of the page showing an equal block.
  // The stand-in's latest pass, which the window's move may take over.
  const shown: { view: EditorView | null; standIn: StandIn | null } = {
    view: null,
    standIn: null,
  };
  const field = StateField.define<PreviewState>({
    create: (state) =>
      build(
        state,
        windowAround(state, state.selection.main.head),
        readDocumentFacts(state.doc),
        options,
        0,
      ),
    update(value, tr) {
      let window = tr.docChanged ? mapWindow(value.window, tr) : value.window;
      // The pass reads the text below a pending fence as it would be without the fence.
      let rebuild = tr.docChanged || pendingFencesOf(tr.state) !== pendingFencesOf(tr.startState);
      let generation = value.generation;
      for (const effect of tr.effects) {
        if (effect.is(setPreviewWindow)) {
          window = effect.value;
          rebuild = true;
        } else if (effect.is(refreshPreviewEffect)) {
          generation += 1;
          nextDrawGeneration();
          rebuild = true;
        } else if (effect.is(redrawWaitingEffect)) {
          rebuild = true;
        }
      }
      // The parser reached more text of the window (or a skipped region there was parsed):
      // decorate what it found. Growth elsewhere (the background parse of the rest of a
      // large document) leaves the window's decorations as they are.
      if (!rebuild && syntaxTree(tr.state) !== value.tree && !treeCovers(value.tree, window))
        rebuild = true;
      if (rebuild) {
        const facts = tr.docChanged
          ? updateDocumentFacts(value.facts, tr.startState.doc, tr.state.doc, tr.changes)
          : generation !== value.generation
            ? readDocumentFacts(tr.state.doc)
            : value.facts;
        // The stand-in decorated this window for the frame being drawn: the
        // move takes its pass instead of making the same one again.
        const standIn = shown.standIn;
        const next =
          !tr.docChanged &&
          generation === value.generation &&
          standInFits(standIn, value, tr, window)
            ? { ...standIn.built, visible: visibleParts(standIn.built.parts, tr.state, options) }
            : build(tr.state, window, facts, options, generation);
        return keepFocusedBlock(value, next, tr, options, shown.view);
      }
      const searchChanged = tr.effects.some((effect) => effect.is(setSearchMatch));
      if (searchChanged || (tr.selection && !options.readOnly)) {
        return { ...value, visible: visibleParts(value.parts, tr.state, options) };
      }
      return value;
    },
    provide: (f) => [
      // Line classes and the flowing part are given through functions: the
      // view draws them but leaves them out of its heights, and they may come
      // from the stand-in below while the window has not caught up.
      EditorView.decorations.of((view) => drawnInline(view, view.state.field(f)).lines),
      EditorView.decorations.from(f, (value) => value.visible.shaping),
      EditorView.decorations.of((view) => drawnInline(view, view.state.field(f)).flowing),
      EditorView.atomicRanges.of((view) => atomicRangesShown(view.state.field(f), view.state)),
    ],
  });

  /**
   * A viewport that jumped past the window (a scroll by a screen or more)
   * would first be drawn as plain Markdown, laid out, and drawn and laid
   * out again once the window had moved there, a moment later in the same
   * frame. The stand-in decorates the new viewport's lines and inline
   * syntax in the view's own update, before its first drawing; the window's
   * move then takes over its pass and redraws only its blocks. Its pass
   * covers what the move will decorate (the viewport and a slack), and
   * serves while it covers the viewport: the view measuring a jump draws
   * and measures several viewports in a row, one pass for all of them.
   * Those viewports reach further down the text, not up: lines drawn with
   * hidden link addresses are shorter than the view estimated, so it draws
   * more lines to fill the screen. The pass reaches a viewport further
   * down; one over each of them cost three passes in one frame.
   *
   * When the lines drawn above the screen's top come out much shorter than
   * estimated, the text at the same scroll position lies a screen or more
   * further down, and the view draws that in its next round; once its
   * heights settle it scrolls the jumped-to line back into place, which
   * brings back the first viewport. That viewport in between, reached by
   * measuring while the scroll position stayed, is never painted: it gets
   * no pass of its own, and is laid out as the text it is (a pass and a
   * decorated layout of it took a third of the jump's frame). Should the
   * view stay there, the window's move decorates it before the frame is
   * painted.
   *
   * The pass lasts until the window covers the viewport, and any edit or
   * caret move ends it (the field's decorations follow both).
   */
  const standInPlugin = ViewPlugin.define((view) => {
    // The scroll position the stand-in's pass was made at.
    let passScrollTop = Number.NaN;
    const plugin = {
      update(update: ViewUpdate) {
        const value = update.state.field(field);
        // Once the window covers the viewport the field's decorations are drawn,
        // and a pass kept longer would only hold on to an old state.
        if (update.docChanged || update.selectionSet || covers(value.window, view.viewport))
          shown.standIn = null;
        if (!update.viewportChanged || update.docChanged) return;
        // A viewport holding a line of megabytes is left to the window, which
        // decorates only around the caret there: a pass over all of it would
        // take seconds.
        const { from, to } = view.viewport;
        if (to - from > maxWindowSpan / 2) shown.standIn = null;
        if (covers(value.window, view.viewport) || to - from > maxWindowSpan / 2) return;
        const kept = shown.standIn;
        if (kept && kept.state.doc !== update.state.doc) shown.standIn = null;
        else if (kept && covers(kept.built.window, view.viewport)) return;
        // The layout is fresh here (the view has just measured it), so reading it is cheap.
        const scrollTop = view.scrollDOM.scrollTop;
        if (shown.standIn && scrollTop === passScrollTop) return;
        const window = aroundCaret(
          // The viewport and the move's slack, and a viewport more below (see above).
          {
            from: Math.max(0, from - nearMargin),
            to: Math.min(update.state.doc.length, to + Math.max(nearMargin, to - from)),
          },
          update.state.selection.main.head,
          maxWindowSpan,
        );
        shown.standIn = {
          state: update.state,
          built: build(update.state, window, value.facts, options, value.generation),
        };
        passScrollTop = scrollTop;
      },
      destroy() {
        shown.standIn = null;
      },
    };
    return plugin;
  });

  /** The lines and flowing decorations to draw: the stand-in's while it is needed, else the field's. */
  const drawnInline = (view: EditorView, value: PreviewState): InlineDecorations => {
    const standIn = shown.standIn;
    return standIn && !covers(value.window, view.viewport)
      ? { lines: standIn.built.lines, flowing: standIn.built.visible.flowing }
      : { lines: value.lines, flowing: value.visible.flowing };
  };

  // Moving the window changes which blocks are drawn, and with them the
  // heights the view estimates for lines it has not measured (a drawn table
  // or code block has its own height): the text above the scroll position
  // grows or shrinks, so the same scroll position shows other lines and the
  // viewport moves. Chasing that viewport at once would move the window
  // again, and with long lines of links the two can swing back and forth
  // for good without ever yielding to the page. So a viewport moved by the
  // window's own change is followed only after the view has measured it and
  // kept the scrolled-to line in place: at most one such move per frame,
  // from a viewport that shows what the user scrolled to.
  const windowPlugin = ViewPlugin.define((view) => {
    let scheduled = false;
    let cancelWidening: (() => void) | null = null;
    /**
     * Whether the window covers what must be decorated now: the viewport and
     * a slack on each side. The window set on a move is wider, so the caret
     * moving in a very long line rebuilds only now and then.
     */
    const windowCoversViewport = () =>
      covers(view.state.field(field).window, aroundViewport(view, neededSlack, maxWindowSpan / 2));
    const moveTo = (next: PreviewWindow) => {
      const current = view.state.field(field).window;
      if (next.from === current.from && next.to === current.to) return;
      try {
        view.dispatch({ effects: setPreviewWindow.of(next) });
      } catch {
        // The view went away in between.
      }
    };
    /**
     * Widens the window to its full margins, once the frame that showed the
     * move is on screen: decorating three viewports' worth of text in the
     * scroll's own frame made that frame the longest of the scroll.
     */
    const widen = () => {
      cancelWidening = null;
      if (!view.dom.isConnected) return;
      const margin = Math.max(previewMargin, view.viewport.to - view.viewport.from);
      const full = aroundViewport(view, margin, maxWindowSpan);
      const current = view.state.field(field).window;
      if (covers(current, full)) return;
      // A window that has drifted off the viewport meanwhile is moved, not widened.
      moveTo(
        windowCoversViewport()
          ? { from: Math.min(current.from, full.from), to: Math.max(current.to, full.to) }
          : full,
      );
    };
    const move = () => {
      scheduled = false;
      if (!view.dom.isConnected && !view.state) return;
      // The viewport that asked for the move may have gone back inside the
      // window meanwhile (the view's measuring kept the scrolled-to line in
      // place): a rebuild then would decorate the same text again, and its
      // changed edges would shift the estimated heights once more.
      if (windowCoversViewport()) return;
      // The frame being drawn shows the viewport: decorate that (and a
      // slack) now, the margins ahead of further scrolling after it. While
      // the stand-in serves, its window, so that its pass is taken over.
      const standIn = shown.standIn;
      const served =
        standIn &&
        standIn.state.doc === view.state.doc &&
        covers(standIn.built.window, aroundViewport(view, neededSlack, maxWindowSpan / 2));
      moveTo(served ? standIn.built.window : aroundViewport(view, nearMargin, maxWindowSpan));
      if (!cancelWidening) cancelWidening = afterNextPaint(widen);
    };
    /** Moves the window once the view has measured (and anchored) its viewport. */
    const afterMeasuring = { read: () => null, write: () => queueMicrotask(move) };
    const check = (afterOwnMove: boolean) => {
      if (scheduled || windowCoversViewport()) return;
      scheduled = true;
      // Either way the window moves before the frame is painted: right after
      // this update, or right after the next measuring.
      if (afterOwnMove) view.requestMeasure(afterMeasuring);
      else queueMicrotask(move);
    };
    check(false);
    return {
      update(update) {
        if (update.viewportChanged || update.docChanged || update.selectionSet)
          check(
            update.transactions.some((tr) =>
              tr.effects.some((effect) => effect.is(setPreviewWindow)),
            ),
          );
      },
      destroy() {
        cancelWidening?.();
        cancelWidening = null;
      },
    };
  });

  // A formula or code block drawn before its module arrived shows its source;
  // once the module is there, those widgets are drawn properly, in place.
  const arrivalPlugin = ViewPlugin.define((view) => {
    const stop = onDrawingModuleArrived(() => {
      try {
        view.dispatch({ effects: redrawWaitingEffect.of(null) });
      } catch {
        // The view went away in between.
      }
    });
    return { destroy: stop };
  });

  const viewPlugin = ViewPlugin.define((view) => {
    shown.view = view;
    return {
      destroy: () => {
        if (shown.view === view) shown.view = null;
      },
    };
  });

  return [
    field,
    standInPlugin,
    windowPlugin,
    arrivalPlugin,
    viewPlugin,
    previewFieldFacet.of(field),
  ];
}

import { Facet } from '@codemirror/state';

/** Gives other preview parts (keys, link following) the field of this editor. */
export const previewFieldFacet = Facet.define<
  StateField<PreviewState>,
  StateField<PreviewState> | null
>({
  combine: (values) => values[0] ?? null,
});

/** The preview state of an editor state, or null outside preview mode. */
export function previewStateOf(state: EditorState): PreviewState | null {
  const field = state.facet(previewFieldFacet);
  return field ? (state.field(field, false) ?? null) : null;
}
