// Block quotes: each of their lines gets the quote's class, and the ">"
// marks are hidden for good (the class draws the quote's bar).
import { neverReveal } from './context';
import type { Construct } from './construct';

export const quote: Construct = {
  nodes: ['Blockquote', 'QuoteMark'],
  decorate(node, context) {
    const { doc } = context;
    if (node.name === 'QuoteMark') {
      context.hide(node.from, context.followingSpace(node.to), neverReveal);
      return false;
    }
    for (let n = doc.lineAt(node.from).number; n <= doc.lineAt(node.to).number; n++) {
      context.addLine(doc.line(n).from, 'md-blockquote');
    }
    return true;
  },
};
