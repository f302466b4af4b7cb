// Horizontal rules ("---", "***") on a line of their own: drawn as a rule.
import { HorizontalRuleWidget } from '../widgets';
import type { Construct } from './construct';

export const rule: Construct = {
  nodes: ['HorizontalRule'],
  decorate(node, context) {
    if (context.isWholeLine(node.from, node.to))
      context.blockWidget(node.from, node.to, new HorizontalRuleWidget(node.from, node.to));
    return false;
  },
};
