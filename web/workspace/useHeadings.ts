// The headings of a text as a React value, cheap to use on every keystroke:
// small texts are scanned at once, large ones a moment after typing pauses,
// and an unchanged list keeps its identity so nothing downstream re-renders.
import { useRef } from 'react';
import { extractHeadings, type Heading } from './headings';
import { deferredTextDelayMs, deferredTextLength, useTextValue } from './useTextValue';

/** Texts longer than this (in UTF-16 units) are scanned after a pause instead of per keystroke. */
export const deferredHeadingScanLength = deferredTextLength;
/** The pause after the last change before a large text is scanned again. */
export const deferredHeadingScanDelayMs = deferredTextDelayMs;

/** True when both lists hold the same headings in the same order. */
export function sameHeadings(a: readonly Heading[], b: readonly Heading[]): boolean {
  if (a === b) return true;
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i += 1) {
    const x = a[i];
    const y = b[i];
    if (x.level !== y.level || x.line !== y.line || x.text !== y.text || x.anchor !== y.anchor) {
      return false;
    }
  }
  return true;
}

export function useHeadings(text: string): Heading[] {
  const previous = useRef<Heading[]>([]);
  return useTextValue(text, null, (current) => {
    const next = extractHeadings(current);
    if (!sameHeadings(previous.current, next)) previous.current = next;
    return previous.current;
  });
}
