// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import { isVisualReady, measureVisual, VisualNotReadyError } from './visualMeasure';

/** A target whose layout sizes jsdom cannot compute are given by hand. */
function target(
  html: string,
  sizes: { scroll?: [number, number]; box?: [number, number] } = {},
): HTMLElement {
  const element = document.createElement('div');
  element.innerHTML = html;
  const [sw, sh] = sizes.scroll ?? [0, 0];
  const [bw, bh] = sizes.box ?? [0, 0];
  Object.defineProperty(element, 'scrollWidth', { value: sw });
  Object.defineProperty(element, 'scrollHeight', { value: sh });
  element.getBoundingClientRect = () => ({ width: bw, height: bh }) as DOMRect;
  document.body.appendChild(element);
  return element;
}

afterEach(() => {
  document.body.replaceChildren();
});

describe('measureVisual', () => {
  it.each([
    [
      'the direct svg viewBox first',
      '<svg viewBox="0 0 400 300"></svg>',
      [10, 10],
      [20, 20],
      [400, 300],
    ],
    [
      'commas in the viewBox',
      '<svg viewBox="0,0,120.5,80"></svg>',
      [10, 10],
      [20, 20],
      [120.5, 80],
    ],
    ['then the scroll size', '<svg></svg>', [250, 40], [20, 20], [250, 40]],
    [
      'a nested svg does not count',
      '<p><svg viewBox="0 0 999 999"></svg></p>',
      [30, 0],
      [0, 12],
      [30, 12],
    ],
    ['then the box', '<span class="katex">x</span>', [0, 0], [33.5, 17], [33.5, 17]],
    ['at least 1', '<span class="katex"></span>', [0, 0], [0, 0], [1, 1]],
    [
      'a zero-width viewBox falls through',
      '<svg viewBox="0 0 0 50"></svg>',
      [70, 0],
      [0, 0],
      [70, 50],
    ],
  ] as const)('takes %s', (_name, html, scroll, box, expected) => {
    const measured = measureVisual(target(html, { scroll: [...scroll], box: [...box] }));
    expect([measured.width, measured.height]).toEqual(expected);
    expect(measured.copy.style.width).toBe(`${expected[0]}px`);
    expect(measured.copy.style.height).toBe(`${expected[1]}px`);
    expect(measured.copy.style.maxWidth).toBe('none');
    expect(measured.copy.style.overflow).toBe('visible');
  });

  it('sizes the copied svg only when its viewBox gave the size', () => {
    const withViewBox = measureVisual(
      target('<svg viewBox="0 0 400 300" style="max-width: 400px"></svg>'),
    );
    const svg = withViewBox.copy.querySelector('svg')!;
    expect([svg.style.width, svg.style.height, svg.style.maxWidth]).toEqual([
      '400px',
      '300px',
      'none',
    ]);

    const without = measureVisual(target('<svg></svg>', { scroll: [50, 60] }));
    expect(without.copy.querySelector('svg')!.style.width).toBe('');
  });

  it('copies without touching the drawing', () => {
    const element = target('<svg viewBox="0 0 10 10"><g id="a"></g></svg>');
    const { copy } = measureVisual(element);
    expect(copy).not.toBe(element);
    expect(copy.querySelector('#a')).not.toBeNull();
    expect(element.style.width).toBe('');
  });

  it.each([
    ['being drawn', '<svg viewBox="0 0 1 1"></svg>', 'false'],
    ['without a drawing (an empty or failed diagram)', '<p>Parse error</p>', undefined],
    ['empty', '', undefined],
  ])('refuses a target %s with the not-ready text', (_name, html, ready) => {
    const element = target(html);
    if (ready !== undefined) element.dataset.visualReady = ready;
    expect(isVisualReady(element)).toBe(false);
    expect(() => measureVisual(element, 'en')).toThrow(VisualNotReadyError);
    expect(() => measureVisual(element, 'en')).toThrow(
      'Wait for rendering to finish and try again',
    );
  });
});
