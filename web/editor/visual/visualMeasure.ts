// What the visual actions work on: a drawn diagram or formula ("render
// target"), checked for being ready and copied at its drawn size so the
// copy looks the same outside its place (in the zoom view, in an image).
import { getLocale, translate, type Locale } from '../../base/messages';

/** The failure of an action on a drawing that is not ready; its message is "visual.notReady". */
export class VisualNotReadyError extends Error {
  constructor(locale: Locale = getLocale()) {
    super(translate(locale, 'visual.notReady'));
    this.name = 'VisualNotReadyError';
  }
}

/** A deep copy of a render target with its size in CSS pixels. */
export interface MeasuredVisual {
  copy: HTMLElement;
  width: number;
  height: number;
}

/**
 * Ready: not marked as being drawn (`data-visual-ready` "false") and holding
 * a drawing (an `svg` or a KaTeX element). An empty or failed diagram has
 * neither.
 */
export function isVisualReady(target: HTMLElement): boolean {
  if (target.dataset.visualReady === 'false') return false;
  return target.querySelector('svg, .katex') !== null;
}

/** The target's own `svg` child (not one nested deeper), if any. */
function directSvg(element: Element): SVGSVGElement | null {
  for (const child of Array.from(element.children)) {
    if (child.tagName.toLowerCase() === 'svg') return child as SVGSVGElement;
  }
  return null;
}

/** Width and height of an `svg`'s viewBox attribute; zeros when it has none or it is malformed. */
export function viewBoxSize(svg: Element | null): { width: number; height: number } {
  const parts = (svg?.getAttribute('viewBox') ?? '')
    .trim()
    .split(/[\s,]+/)
    .map(Number);
  if (parts.length !== 4 || parts.some((n) => !Number.isFinite(n))) return { width: 0, height: 0 };
  return { width: Math.max(0, parts[2]), height: Math.max(0, parts[3]) };
}

/** The first of the values that is a positive number, else 0. */
function firstNonZero(...values: number[]): number {
  for (const value of values) if (Number.isFinite(value) && value > 0) return value;
  return 0;
}

/**
 * The measured copy of a ready target. Each side is the first non-zero of
 * the direct `svg`'s viewBox, the target's scroll size and its box, and at
 * least 1. The copy takes that size (its `svg` too, when the viewBox gave
 * it), no max-width or margin, visible overflow, and the target's computed
 * font and colour. Throws `VisualNotReadyError` for a target that is not
 * ready.
 */
export function measureVisual(target: HTMLElement, locale?: Locale): MeasuredVisual {
  if (!isVisualReady(target)) throw new VisualNotReadyError(locale);
  const svg = directSvg(target);
  const viewBox = viewBoxSize(svg);
  const box = target.getBoundingClientRect();
  const width = Math.max(1, firstNonZero(viewBox.width, target.scrollWidth, box.width));
  const height = Math.max(1, firstNonZero(viewBox.height, target.scrollHeight, box.height));

  const copy = target.cloneNode(true) as HTMLElement;
  const copiedSvg = directSvg(copy);
  if (copiedSvg && viewBox.width > 0) {
    copiedSvg.style.width = `${width}px`;
    copiedSvg.style.height = `${height}px`;
    copiedSvg.style.maxWidth = 'none';
  }
  const computed = getComputedStyle(target);
  copy.style.width = `${width}px`;
  copy.style.height = `${height}px`;
  copy.style.maxWidth = 'none';
  copy.style.margin = '0';
  copy.style.overflow = 'visible';
  // One by one: the computed `font` shorthand is empty in some engines.
  copy.style.fontFamily = computed.fontFamily;
  copy.style.fontSize = computed.fontSize;
  copy.style.fontWeight = computed.fontWeight;
  copy.style.fontStyle = computed.fontStyle;
  copy.style.lineHeight = computed.lineHeight;
  copy.style.color = computed.color;
  return { copy, width, height };
}
