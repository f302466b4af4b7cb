import { describe, expect, it } from 'vitest';
import { copyCanvasSize, copyPixelRatio } from './visualImage';

describe('copyPixelRatio', () => {
  it.each([
    // Twice the size when it fits.
    [400, 300, 2, [864, 664]],
    [1, 1, 2, [66, 66]],
    // A long side is held to 8192 pixels.
    [10000, 200, 8192 / 10032, [8192, 189]],
    [200, 10000, 8192 / 10032, [189, 8192]],
    // A large area to 16 million pixels.
    [4000, 4000, Math.sqrt(16e6 / (4032 * 4032)), [4000, 4000]],
  ] as const)('%d × %d draws at %f', (width, height, ratio, canvas) => {
    expect(copyPixelRatio(width, height)).toBeCloseTo(ratio, 12);
    const size = copyCanvasSize(width, height);
    expect(Math.abs(size.width - canvas[0])).toBeLessThanOrEqual(1);
    expect(Math.abs(size.height - canvas[1])).toBeLessThanOrEqual(1);
    expect(size.width).toBeLessThanOrEqual(8192);
    expect(size.height).toBeLessThanOrEqual(8192);
    expect(size.width * size.height).toBeLessThanOrEqual(16e6);
  });

  it('gives exactly 864 × 664 for a 400 × 300 drawing', () => {
    expect(copyCanvasSize(400, 300)).toEqual({ width: 864, height: 664 });
  });
});
