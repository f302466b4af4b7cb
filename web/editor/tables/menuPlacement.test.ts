import { describe, expect, it } from 'vitest';
import { placeTableMenu } from './menuPlacement';

/** A toggle 18 pixels high whose top is at `y`. */
const toggle = (y: number) => ({ top: y, bottom: y + 18 });
/** The editor's visible part: from 40 to 700. */
const area = { top: 40, bottom: 700 };

describe('placeTableMenu for a menu 170 high', () => {
  it.each([
    ['room below: hangs below its toggle', toggle(100), { direction: 'down', maxHeight: null }],
    [
      'just room below (2 gap, 4 margin): still below',
      toggle(700 - 4 - 170 - 2 - 18),
      { direction: 'down', maxHeight: null },
    ],
    [
      'one pixel short below, room above: stands above its toggle',
      toggle(700 - 4 - 170 - 2 - 18 + 1),
      { direction: 'up', maxHeight: null },
    ],
    ['near the bottom edge: above', toggle(660), { direction: 'up', maxHeight: null }],
    ['toggle below the visible part: above', toggle(720), { direction: 'up', maxHeight: null }],
  ] as const)('%s', (_name, at, expected) => {
    expect(placeTableMenu(at, 170, area)).toEqual(expected);
  });
});

describe('placeTableMenu where neither side has room', () => {
  // A visible part 200 high (a small window): a 170 high menu fits neither side of a middle toggle.
  const small = { top: 0, bottom: 200 };
  it.each([
    ['more room below: below, cut to it', toggle(60), { direction: 'down', maxHeight: 116 }],
    ['more room above: above, cut to it', toggle(120), { direction: 'up', maxHeight: 114 }],
    ['equal room: below wins', toggle(91), { direction: 'down', maxHeight: 85 }],
  ] as const)('%s', (_name, at, expected) => {
    expect(placeTableMenu(at, 170, small)).toEqual(expected);
  });

  it('counts no negative room when the toggle lies outside the visible part', () => {
    expect(placeTableMenu(toggle(-50), 250, small)).toEqual({ direction: 'down', maxHeight: 226 });
    expect(placeTableMenu(toggle(400), 30, small)).toEqual({ direction: 'up', maxHeight: null });
  });
});
