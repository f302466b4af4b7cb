// Formulas in the live preview: display formulas as blocks with their
// source edited in place, inline formulas drawn in the line (their source
// is the document text the reveal rule shows). KaTeX typesets with `trust`
// off, so commands such as \href or \htmlData draw nothing active. KaTeX
// is loaded when the first formula is drawn; until then a formula shows its
// TeX in its place, and the widgets drawn so compare unequal to those drawn
// after, so the redraw on its arrival typesets them.
import { currentDrawGeneration } from './drawGeneration';
import { WidgetType, type EditorView } from '@codemirror/view';
import { getLocale, translate } from '../../../base/messages';
import {
  bindClickToCaret,
  bindMarginClicks,
  bindSourceEditing,
  makeSourceArea,
  sourceText,
} from '../../blocks';
import { setBlockRange } from '../../core';
import { isWidgetRoot, typingPauseMs } from './codeBlockWidget';
import { katexOnDemand } from './drawingModules';
import { attachVisualActions, translateVisualActions } from '../../visual';
import { pressKeepsEditorKeys, pressOnDrawing } from './widgetFocus';

const typesetCache = new Map<string, string>();
const typesetCacheSize = 1000;

/**
 * KaTeX's HTML for a formula (cached), null when KaTeX throws, undefined
 * while KaTeX is not loaded yet (asking starts its load).
 */
export function typeset(tex: string, display: boolean): string | null | undefined {
  const key = `${display ? 'D' : 'I'}${tex}`;
  const cached = typesetCache.get(key);
  if (cached !== undefined) return cached;
  const katex = katexOnDemand.get();
  if (katex === null) return undefined;
  let html: string;
  try {
    html = katex.renderToString(tex, { throwOnError: false, displayMode: display, trust: false });
  } catch {
    return null;
  }
  if (typesetCache.size >= typesetCacheSize)
    typesetCache.delete(typesetCache.keys().next().value as string);
  typesetCache.set(key, html);
  return html;
}

/**
 * Draws a formula into `element`; a blank formula shows the empty message
 * (display) or "$$", and while KaTeX loads the TeX stands in its place.
 */
export function renderMath(element: HTMLElement, tex: string, display: boolean): void {
  if (tex.trim() === '') {
    element.textContent = display ? translate(getLocale(), 'editor.math.empty') : '$$';
    element.classList.remove('md-math-waiting');
    element.classList.add('md-math-empty');
    return;
  }
  element.classList.remove('md-math-empty');
  const html = typeset(tex, display);
  element.classList.toggle('md-math-waiting', html === undefined);
  if (html === undefined) element.textContent = tex;
  else if (html === null) element.textContent = display ? `$$${tex}$$` : `$${tex}$`;
  else element.innerHTML = html;
}

/** Whether a formula drawn now would wait for KaTeX (asking starts its load). */
function katexMissing(tex: string): boolean {
  return tex.trim() !== '' && katexOnDemand.get() === null;
}

export function mathBlockMarkdown(text: string): string {
  return `$$\n${text.trim()}\n$$`;
}

/**
 * What the block and inline formula widgets share: their place, their TeX,
 * the refresh they were drawn in and whether KaTeX had arrived by then.
 */
abstract class FormulaWidget extends WidgetType {
  /** Drawn again after a refresh (language or theme changed). */
  readonly generation = currentDrawGeneration();

  /** Drawn before KaTeX arrived: its TeX stands in for the formula. */
  readonly waiting: boolean;

  constructor(
    readonly from: number,
    readonly to: number,
    readonly tex: string,
  ) {
    super();
    this.waiting = katexMissing(tex);
  }
  eq(other: FormulaWidget): boolean {
    return (
      other.generation === this.generation &&
      other.to - other.from === this.to - this.from &&
      other.tex === this.tex &&
      other.waiting === this.waiting
    );
  }
}

/**
 * A display formula's height as drawn in the default theme: its frame and
 * first row, and a row for each line break of the TeX (an aligned block).
 * Without it the view counts a formula it has not drawn as one line of text.
 */
const formulaFrameHeight = 91;
const formulaRowHeight = 26;

export class MathBlockWidget extends FormulaWidget {
  get estimatedHeight(): number {
    const breaks = this.tex.split('\\\\').length - 1;
    return formulaFrameHeight + breaks * formulaRowHeight;
  }

  toDOM(view: EditorView): HTMLElement {
    const root = document.createElement('div');
    root.className = 'md-math-block';
    const source = document.createElement('div');
    source.className = 'md-block-source';
    makeSourceArea(source, this.tex);
    const render = document.createElement('div');
    render.className = 'md-math-render';
    renderMath(render, this.tex, true);
    root.append(source, render);
    setBlockRange(root, this.from, this.to);
    attachVisualActions(root, render, () => source.textContent ?? '', 'math');
    bindMarginClicks(view, root, render);
    // A key typed in the TeX shows there at once. The drawing follows in
    // the next frame, once however many keys came before it; the block is
    // written back to the document once typing pauses, as code is: writing
    // it at every key made the editor parse, decorate, draw and measure the
    // document around it each time, which cost more than the key and grew
    // with what the document holds. The drawing reads the TeX when it is
    // made: an undo or a redraw from the document may have changed it since.
    let drawing = 0;
    const drawSoon = () => {
      cancelAnimationFrame(drawing);
      drawing = requestAnimationFrame(() => {
        drawing = 0;
        renderMath(render, sourceText(source).trim(), true);
      });
    };
    bindSourceEditing(view, {
      root,
      source,
      toMarkdown: mathBlockMarkdown,
      onInput: drawSoon,
      indentOnTab: false,
      writeBackPauseMs: typingPauseMs,
    });
    root.addEventListener('mousedown', (event) => {
      if (event.button !== 0) return;
      const target = event.target as Node;
      if (target === root || source.contains(target)) return;
      pressOnDrawing(view, event, root, source, 'end');
    });
    return root;
  }
  updateDOM(dom: HTMLElement): boolean {
    const source = dom.querySelector<HTMLElement>('[data-block-source]');
    const render = dom.querySelector<HTMLElement>('.md-math-render');
    if (!source || !render) return false;
    setBlockRange(dom, this.from, this.to);
    translateVisualActions(dom);
    if (document.activeElement !== source) {
      if (source.textContent !== this.tex) source.textContent = this.tex;
      renderMath(render, this.tex, true);
    }
    return true;
  }
  ignoreEvent(event: Event): boolean {
    return !(event.type === 'mousedown' && isWidgetRoot(event.target, 'md-math-block'));
  }
}

export class InlineMathWidget extends FormulaWidget {
  toDOM(view: EditorView): HTMLElement {
    const outer = document.createElement('span');
    outer.className = 'md-math-inline';
    const inner = document.createElement('span');
    renderMath(inner, this.tex, false);
    outer.appendChild(inner);
    setBlockRange(outer, this.from, this.to);
    bindClickToCaret(view, outer);
    // In a read-only document the press reveals no Markdown; the formula is
    // focusable for its action strip, yet the keyboard stays with the editor.
    outer.addEventListener('mousedown', (event) => {
      if (event.button === 0 && view.state.readOnly) pressKeepsEditorKeys(view, event);
    });
    attachVisualActions(outer, inner, () => this.tex, 'math', true);
    return outer;
  }
  ignoreEvent(): boolean {
    return true;
  }
}
