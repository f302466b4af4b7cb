// Inline code ("`code`"): its backticks hidden while the caret is outside,
// its text marked as code, and the text scans kept out of it (no formula or
// highlight inside code).
import { revealOver } from './context';
import type { Construct } from './construct';

export const inlineCode: Construct = {
  nodes: ['InlineCode'],
  decorate(node, context) {
    context.leaveToCode(node.from, node.to);
    context.mark(node.from, node.to, 'md-inline-code');
    const reveal = revealOver(node.from, node.to);
    for (let child = node.node.firstChild; child; child = child.nextSibling) {
      if (child.name === 'CodeMark') context.hide(child.from, child.to, reveal);
    }
    return false;
  },
};
