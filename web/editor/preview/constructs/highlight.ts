// Highlights ("==text=="), which the syntax tree does not know: found by a
// scan of the window's text; the "==" hidden while the caret is outside.
import { findHighlights } from '../textReading';
import { revealOver } from './context';
import type { Construct } from './construct';

export const highlight: Construct = {
  nodes: [],
  scan(context) {
    const start = context.windowFrom;
    for (const found of findHighlights(context.windowText)) {
      const a = start + found.from;
      const b = start + found.to;
      if (context.scanSkips(a, b)) continue;
      const reveal = revealOver(a, b);
      context.hide(a, a + 2, reveal);
      context.hide(b - 2, b, reveal);
      context.mark(a + 2, b - 2, 'md-highlight');
    }
  },
};
