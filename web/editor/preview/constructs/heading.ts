// Headings, "#" to "######" and underlined: the line gets its level's class;
// the marks are hidden while the caret is outside the heading.
import { Decoration } from '@codemirror/view';
import { neverReveal, revealOver } from './context';
import type { Construct } from './construct';

/** The class of the "#" marks while they show (one decoration shared by every mark). */
const headingMark = Decoration.mark({ class: 'cm-md-heading-mark', ...neverReveal });

export const heading: Construct = {
  // prettier-ignore
  nodes: ['ATXHeading1', 'ATXHeading2', 'ATXHeading3', 'ATXHeading4', 'ATXHeading5', 'ATXHeading6', 'SetextHeading1', 'SetextHeading2'],
  decorate(node, context) {
    const nodeFrom = node.from;
    const level = Number(node.name.slice(-1));
    context.addLine(context.doc.lineAt(nodeFrom).from, `md-heading md-heading-${level}`);
    const reveal = revealOver(nodeFrom, node.to);
    for (let child = node.node.firstChild; child; child = child.nextSibling) {
      if (child.name !== 'HeaderMark') continue;
      context.statics.push(headingMark.range(child.from, child.to));
      // "# " before the text, or the closing "#"s with the blank before them.
      if (child.from === nodeFrom)
        context.hide(child.from, context.followingSpace(child.to), reveal);
      else context.hide(Math.max(nodeFrom, child.from - 1), child.to, reveal);
    }
    return true;
  },
};
