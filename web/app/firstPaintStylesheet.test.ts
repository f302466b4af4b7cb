// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { dropFirstPaintStylesheet } from './firstPaintStylesheet';

function headWith(markup: string): HTMLHeadElement {
  const head = document.implementation.createHTMLDocument('').head;
  head.innerHTML = markup;
  return head;
}

describe('dropFirstPaintStylesheet', () => {
  it.each([
    [
      'the first link when the whole stylesheet follows',
      '<link rel="stylesheet" href="first.css"><link rel="stylesheet" href="app.css">',
      ['app.css'],
    ],
    [
      'the first link when styles injected as elements follow',
      '<link rel="stylesheet" href="first.css"><style>a{}</style>',
      ['STYLE'],
    ],
    [
      'nothing when it is the only stylesheet',
      '<link rel="stylesheet" href="first.css">',
      ['first.css'],
    ],
    [
      'nothing when the first stylesheet is not a link',
      '<style>a{}</style><link rel="stylesheet" href="app.css">',
      ['STYLE', 'app.css'],
    ],
    [
      'no icon or other link',
      '<link rel="icon" href="i.png"><link rel="stylesheet" href="first.css"><link rel="stylesheet" href="app.css">',
      ['i.png', 'app.css'],
    ],
  ])('removes %s', (_, markup, left) => {
    const head = headWith(markup);
    dropFirstPaintStylesheet(head);
    expect(
      Array.from(head.children, (element) =>
        element instanceof HTMLLinkElement ? element.getAttribute('href') : element.tagName,
      ),
    ).toEqual(left);
  });
});
