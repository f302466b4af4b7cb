// Backslash escapes ("\*"): the backslash hidden while the caret is outside.
import { revealOver } from './context';
import type { Construct } from './construct';

export const escape: Construct = {
  nodes: ['Escape'],
  decorate(node, context) {
    context.hide(node.from, node.from + 1, revealOver(node.from, node.to));
    return false;
  },
};
