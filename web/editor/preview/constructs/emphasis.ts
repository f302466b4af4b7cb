// Inline styles: strong, emphasis, strikethrough, subscript and superscript.
// Their marks are hidden while the caret is outside the element; the
// element's own text keeps the style the syntax highlighting gives it, and
// subscript and superscript get their class here.
import type { SyntaxNodeRef } from '@lezer/common';
import { revealOver, type ConstructContext } from './context';
import type { Construct } from './construct';

/** The mark node inside each style. */
const markOf: Record<string, string> = {
  StrongEmphasis: 'EmphasisMark',
  Emphasis: 'EmphasisMark',
  Strikethrough: 'StrikethroughMark',
};

function decorateStyle(node: SyntaxNodeRef, context: ConstructContext): boolean {
  const markName = markOf[node.name];
  const reveal = revealOver(node.from, node.to);
  for (let child = node.node.firstChild; child; child = child.nextSibling) {
    if (child.name === markName) context.hide(child.from, child.to, reveal);
  }
  return true;
}

/** Subscript and superscript: the first and last marks hidden, the text between raised or lowered. */
function decorateScript(node: SyntaxNodeRef, context: ConstructContext): boolean {
  const sub = node.name === 'Subscript';
  const marks = node.node.getChildren(sub ? 'SubscriptMark' : 'SuperscriptMark');
  if (marks.length >= 2) {
    const first = marks[0];
    const last = marks[marks.length - 1];
    const reveal = revealOver(node.from, node.to);
    context.hide(first.from, first.to, reveal);
    context.hide(last.from, last.to, reveal);
    context.mark(first.to, last.from, sub ? 'md-sub' : 'md-sup');
  }
  return true;
}

export const emphasis: Construct = {
  nodes: ['StrongEmphasis', 'Emphasis', 'Strikethrough', 'Subscript', 'Superscript'],
  decorate: (node, context) =>
    node.name in markOf ? decorateStyle(node, context) : decorateScript(node, context),
};
