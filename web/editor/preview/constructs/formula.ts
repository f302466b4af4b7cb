// Formulas between dollar signs, which the syntax tree does not know: found
// by a scan of the window's text (outside code, HTML blocks and the front
// matter). A "$$" formula is drawn as a block, a "$" one in the line's flow.
import { findMath } from '../../../base/markdown';
import { InlineMathWidget, MathBlockWidget } from '../widgets';
import type { Construct } from './construct';

export const formula: Construct = {
  nodes: [],
  scan(context) {
    const start = context.windowFrom;
    const skips = (a: number, b: number) => context.scanSkips(start + a, start + b);
    for (const found of findMath(context.windowText, skips)) {
      const a = start + found.from;
      const b = start + found.to;
      if (found.block) context.blockWidget(a, b, new MathBlockWidget(a, b, found.tex));
      else context.inlineWidget(a, b, new InlineMathWidget(a, b, found.tex));
    }
  },
};
