// Hard line breaks (a backslash or two blanks at a line's end): hidden,
// all but the last character, while the caret is outside.
import { revealOver } from './context';
import type { Construct } from './construct';

export const hardBreak: Construct = {
  nodes: ['HardBreak'],
  decorate(node, context) {
    context.hide(node.from, node.to - 1, revealOver(node.from, node.to));
    return false;
  },
};
