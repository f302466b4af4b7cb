// What each construct of the live preview is given for one pass over a
// window of the document: where its decorations go, the window's lines and
// text, the facts of the whole document, the reveal ranges and the pass's
// options. One object per pass; a construct keeps nothing between passes
// (what it must remember within one pass it keeps through `local`).
import type { EditorState, Range } from '@codemirror/state';
import { Decoration, type WidgetType } from '@codemirror/view';
import type { Tree } from '@lezer/common';
import { neverReveal, type RevealBounds } from '../../core';
import type { DocumentFacts } from '../textReading';
import type { LineSource } from '../textReading';

export { neverReveal, type RevealBounds };

/**
 * The reveal range of an element: its syntax shows again while the caret is
 * anywhere in it, either end included.
 */
export function revealOver(from: number, to: number): RevealBounds {
  return { revealFrom: from, revealTo: to };
}

/**
 * The reveal range of a one-line block that is written as text in its line
 * (an image, a link or footnote definition): revealed while the caret is
 * strictly inside it. Typing produces such a caret: bracket closing makes
 * "![d]" (an image by the syntax) while the alt text is still being typed,
 * "(" in a definition's title gets its ")". A drawn block has no place in
 * the page for a caret inside it, so the next character would land after
 * the block. Arrow keys never stop inside a drawn block (it is atomic), so
 * a caret at either end keeps the block drawn.
 */
export function revealInside(from: number, to: number): RevealBounds {
  return to - from >= 2 ? { revealFrom: from + 1, revealTo: to - 1 } : neverReveal;
}

interface Span {
  from: number;
  to: number;
}

/**
 * The mark of each class without attributes, made once: a pass marks
 * hundreds of links and code spans, and a decoration holds nothing of its
 * range. The classes are the constructs' own, a handful.
 */
const plainMarks = new Map<string, Decoration>();

function plainMark(className: string): Decoration {
  let decoration = plainMarks.get(className);
  if (!decoration) {
    decoration = Decoration.mark({ class: className, attributes: undefined, ...neverReveal });
    plainMarks.set(className, decoration);
  }
  return decoration;
}

/** The hiding that never reveals (list and quote marks, task boxes), made once. */
const hiddenForGood = Decoration.replace({ ...neverReveal });

export class ConstructContext {
  /** Line decorations (classes and styles of whole lines). */
  readonly lines: Range<Decoration>[] = [];
  /** Marks, hidden syntax and widgets. */
  readonly statics: Range<Decoration>[] = [];
  /** Ranges of the block widgets, which the caret steps over whole. */
  readonly atomic: Span[] = [];
  /**
   * The walk leaves out nodes starting before this position: set by a
   * construct that drew a block over the nodes after its own (an HTML
   * block widened over blank lines).
   */
  skipUntil = -1;
  /** Code (touching counts) and HTML blocks (overlap counts): the text scans leave them alone. */
  private readonly codeRanges: Span[] = [];
  private readonly htmlRanges: Span[] = [];
  private locals: Map<object, unknown> | null = null;
  /**
   * The reveal range of the last hiding and its decoration: an element hides
   * its opening and closing syntax with the same range, and one decoration
   * serves both (a decoration holds nothing of where it stands).
   */
  private lastHideBounds: RevealBounds | null = null;
  private lastHide: Decoration | null = null;
  /** The line decorations of this pass by class and style: most lines share a few. */
  private readonly lineDecorations = new Map<string, Decoration>();

  constructor(
    /** The state the pass is for (a table's widget reads its document). */
    readonly state: EditorState,
    /** The syntax tree walked (fences still being typed left out). */
    readonly tree: Tree,
    /** The window's lines and slices, at the document's positions. */
    readonly doc: LineSource,
    /** The window: whole lines widened to blank lines, and its text. */
    readonly windowFrom: number,
    readonly windowTo: number,
    readonly windowText: string,
    readonly facts: DocumentFacts,
    /** The document's file, against which relative links and images resolve (null: unsaved). */
    readonly filePath: string | null,
  ) {}

  /** Gives the line starting at `pos` a class (and a style). */
  addLine(pos: number, className: string, style?: string): void {
    const key = style ? `${className}\n${style}` : className;
    let decoration = this.lineDecorations.get(key);
    if (!decoration) {
      const attributes: Record<string, string> = {};
      if (style) attributes.style = style;
      decoration = Decoration.line({ class: className, attributes });
      this.lineDecorations.set(key, decoration);
    }
    this.lines.push(decoration.range(pos));
  }

  /** Hides `a`–`b` (nothing when empty), shown again by the reveal rule within `bounds`. */
  hide(a: number, b: number, bounds: RevealBounds): void {
    if (b <= a) return;
    this.statics.push(this.hiding(bounds).range(a, b));
  }

  /** The hiding decoration for `bounds`: shared when never revealed, reused for the same bounds. */
  private hiding(bounds: RevealBounds): Decoration {
    if (bounds === neverReveal) return hiddenForGood;
    if (bounds !== this.lastHideBounds || !this.lastHide) {
      this.lastHide = Decoration.replace({
        revealFrom: bounds.revealFrom,
        revealTo: bounds.revealTo,
      });
      this.lastHideBounds = bounds;
    }
    return this.lastHide;
  }

  /** Gives `a`–`b` a class (nothing when empty); never withdrawn by the reveal rule. */
  mark(a: number, b: number, className: string, attributes?: Record<string, string>): void {
    if (b <= a) return;
    const decoration = attributes
      ? Decoration.mark({ class: className, attributes, ...neverReveal })
      : plainMark(className);
    this.statics.push(decoration.range(a, b));
  }

  /** Draws `widget` in the text's flow in place of `a`–`b`; shown while the caret is in it. */
  inlineWidget(a: number, b: number, widget: WidgetType): void {
    this.statics.push(Decoration.replace({ widget }).range(a, b));
  }

  /** Draws `widget` as a block in place of `a`–`b`, which the caret steps over whole. */
  blockWidget(a: number, b: number, widget: WidgetType, reveal: RevealBounds = neverReveal): void {
    this.statics.push(Decoration.replace({ widget, block: true, ...reveal }).range(a, b));
    this.atomic.push({ from: a, to: b });
  }

  /**
   * The UTF-16 code unit at `pos` (NaN past the document's end): read from
   * the window's string when inside it, which costs no slice, else from the
   * document.
   */
  charCodeAt(pos: number): number {
    const index = pos - this.windowFrom;
    if (index >= 0 && index < this.windowText.length) return this.windowText.charCodeAt(index);
    return this.doc.sliceString(pos, pos + 1).charCodeAt(0);
  }

  /** `pos`, or the position after it when a space or tab stands there. */
  followingSpace(pos: number): number {
    const c = this.charCodeAt(pos);
    return c === 32 || c === 9 ? pos + 1 : pos;
  }

  /** Whether `from`–`to` starts at a line's start and ends at a line's end. */
  isWholeLine(from: number, to: number): boolean {
    return this.doc.lineAt(from).from === from && this.doc.lineAt(to).to === to;
  }

  /** Keeps the text scans out of code at `from`–`to` (a range touching it counts). */
  leaveToCode(from: number, to: number): void {
    this.codeRanges.push({ from, to });
  }

  /** Keeps the text scans out of an HTML block at `from`–`to`. */
  leaveToHtml(from: number, to: number): void {
    this.htmlRanges.push({ from, to });
  }

  /** Whether `a`–`b` touches code or overlaps an HTML block. */
  inCodeOrHtml(a: number, b: number): boolean {
    return (
      this.codeRanges.some((r) => a <= r.to && b >= r.from) ||
      this.htmlRanges.some((r) => a < r.to && b > r.from)
    );
  }

  /** Whether a text scan leaves `a`–`b` alone: in the front matter, code or an HTML block. */
  scanSkips(a: number, b: number): boolean {
    return a < this.facts.frontMatterEnd || this.inCodeOrHtml(a, b);
  }

  /**
   * What the construct `key` keeps for the rest of this pass, made by
   * `init` the first time it is asked for (open inline tags of a line,
   * HTML blocks widened over blank lines).
   */
  local<T>(key: object, init: (context: ConstructContext) => T): T {
    this.locals ??= new Map();
    if (this.locals.has(key)) return this.locals.get(key) as T;
    const value = init(this);
    this.locals.set(key, value);
    return value;
  }
}
