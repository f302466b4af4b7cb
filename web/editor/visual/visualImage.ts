// Copy as image: a drawn diagram or formula rasterised onto a canvas and put
// on the desktop clipboard as pixels.
import { writeClipboardImage } from '../../platform';
import { visualFontEmbedCss } from './visualFontCss';
import { measureVisual } from './visualMeasure';

/** The padding around the drawing in the image, CSS pixels on each side. */
export const imagePadding = 16;
const largestSide = 8192;
const largestArea = 16e6;

/**
 * The pixel ratio of an image of a `width` × `height` drawing with its
 * padding: twice the size at most, no side over 8192 pixels, at most 16
 * million pixels in all.
 */
export function copyPixelRatio(width: number, height: number): number {
  const w = width + 2 * imagePadding;
  const h = height + 2 * imagePadding;
  return Math.min(2, largestSide / w, largestSide / h, Math.sqrt(largestArea / (w * h)));
}

/** The canvas size html-to-image makes at that ratio (a canvas side is a whole number). */
export function copyCanvasSize(width: number, height: number): { width: number; height: number } {
  const ratio = copyPixelRatio(width, height);
  return {
    width: Math.floor((width + 2 * imagePadding) * ratio),
    height: Math.floor((height + 2 * imagePadding) * ratio),
  };
}

/** Marks the copy's steps on the page's performance timeline, for the benchmark. */
export const copyImageMarks = {
  start: 'vorlane:copy-image:start',
  fontsReady: 'vorlane:copy-image:fonts-ready',
  fontCss: 'vorlane:copy-image:font-css',
  canvas: 'vorlane:copy-image:canvas',
  pixels: 'vorlane:copy-image:pixels',
  written: 'vorlane:copy-image:written',
} as const;

function mark(name: string): void {
  performance.mark?.(name);
}

/** The page's background colour for the image: its `--bg`, or white when that is empty. */
function pageBackground(): string {
  const value = getComputedStyle(document.documentElement).getPropertyValue('--bg').trim();
  return value === '' ? '#ffffff' : value;
}

/**
 * Puts an image of `target` on the clipboard: waits for the page's fonts,
 * lays the measured copy out off screen in a padded wrapper, draws it at
 * `copyPixelRatio` on the page background with the fonts embedded, and
 * hands the canvas's RGBA pixels to the shell. Throws the not-ready failure
 * of `measureVisual`, "canvas unavailable" without a 2D context, and the
 * shell's refusal; the wrapper is removed in every case.
 */
export async function copyVisualImage(target: HTMLElement): Promise<void> {
  for (const name of Object.values(copyImageMarks)) performance.clearMarks?.(name);
  mark(copyImageMarks.start);
  await document.fonts?.ready;
  mark(copyImageMarks.fontsReady);
  const { copy, width, height } = measureVisual(target);
  const wrapper = document.createElement('div');
  wrapper.className = 'visual-export';
  Object.assign(wrapper.style, {
    position: 'fixed',
    left: '-100000px',
    top: '0',
    padding: `${imagePadding}px`,
    width: `${width}px`,
  });
  wrapper.appendChild(copy);
  document.body.appendChild(wrapper);
  try {
    const [{ toCanvas }, fontEmbedCSS] = await Promise.all([
      import('html-to-image'),
      visualFontEmbedCss(),
    ]);
    mark(copyImageMarks.fontCss);
    const canvas = await toCanvas(wrapper, {
      width: width + 2 * imagePadding,
      height: height + 2 * imagePadding,
      canvasWidth: width + 2 * imagePadding,
      canvasHeight: height + 2 * imagePadding,
      pixelRatio: copyPixelRatio(width, height),
      backgroundColor: pageBackground(),
      fontEmbedCSS,
      style: { position: 'static', left: 'auto', top: 'auto', boxSizing: 'border-box' },
    });
    mark(copyImageMarks.canvas);
    const context = canvas.getContext('2d');
    if (!context) throw new Error('canvas unavailable');
    const pixels = context.getImageData(0, 0, canvas.width, canvas.height);
    mark(copyImageMarks.pixels);
    await writeClipboardImage(canvas.width, canvas.height, pixels.data);
    mark(copyImageMarks.written);
  } finally {
    wrapper.remove();
  }
}
