import { describe, expect, it } from 'vitest';
import { placeSubmenu } from './submenuPlacement';

/** A menubar row 230 wide and 26 high whose top-left corner is at (x, y). */
const row = (x: number, y: number) => ({ left: x, top: y, right: x + 230, bottom: y + 26 });

describe('placeSubmenu in a 1080 × 720 window', () => {
  it.each([
    [
      'room on the right and below: beside the row, level with it',
      row(100, 100),
      240,
      300,
      { left: 328, top: 95, side: 'right', maxHeight: null },
    ],
    [
      'near the bottom edge: shifted up until its bottom is inside',
      row(100, 600),
      240,
      300,
      { left: 328, top: 416, side: 'right', maxHeight: null },
    ],
    [
      'at the bottom edge: ends 4 pixels above it',
      row(100, 700),
      240,
      26,
      { left: 328, top: 690, side: 'right', maxHeight: null },
    ],
    [
      'near the right edge: opens to the left',
      row(820, 100),
      240,
      300,
      { left: 582, top: 95, side: 'left', maxHeight: null },
    ],
    [
      'near both edges: opens to the left and shifts up',
      row(820, 650),
      240,
      300,
      { left: 582, top: 416, side: 'left', maxHeight: null },
    ],
    [
      'taller than the window: from the top margin, limited in height',
      row(100, 300),
      240,
      900,
      { left: 328, top: 4, side: 'right', maxHeight: 712 },
    ],
    [
      'no room on either side: the wider side, pushed inside',
      row(300, 100),
      800,
      100,
      { left: 276, top: 95, side: 'right', maxHeight: null },
    ],
  ])('%s', (_name, box, width, height, expected) => {
    expect(placeSubmenu(box, width, height, 1080, 720)).toEqual(expected);
  });

  it('keeps every placement inside the window', () => {
    for (let y = 0; y <= 694; y += 47) {
      for (let x = 0; x <= 850; x += 53) {
        for (const [width, height] of [
          [240, 60],
          [360, 400],
          [230, 700],
        ]) {
          const place = placeSubmenu(row(x, y), width, height, 1080, 720);
          const shown = place.maxHeight ?? height;
          expect(place.left).toBeGreaterThanOrEqual(4);
          expect(place.left + width).toBeLessThanOrEqual(1076);
          expect(place.top).toBeGreaterThanOrEqual(4);
          expect(place.top + shown).toBeLessThanOrEqual(716);
        }
      }
    }
  });
});
