// Links: inline and reference links, autolinks ("<https://…>") and bare
// URLs in a paragraph. The brackets, destination and title are hidden while
// the caret is outside the link, and the text is marked as a link.
import type { SyntaxNode, SyntaxNodeRef } from '@lezer/common';
import type { DocumentFacts } from '../textReading';
import { normalizeLabel } from '../textReading';
import type { LineSource } from '../textReading';
import { revealOver, type ConstructContext } from './context';
import type { Construct } from './construct';

/**
 * Whether a link or image node of the syntax tree is one: an inline link (a
 * destination in parentheses, maybe empty), or a full, collapsed or
 * shortcut reference whose label a definition resolves. The parser makes
 * every bracketed text a link node, and every "!" before one an image,
 * definitions or not.
 */
export function isLink(node: SyntaxNode, doc: LineSource, facts: DocumentFacts): boolean {
  const marks = node.getChildren('LinkMark');
  if (marks.length < 2) return false;
  if (marks.some((mark) => doc.sliceString(mark.from, mark.to) === '(')) return true;
  const label = node.getChild('LinkLabel');
  const labelText = label ? doc.sliceString(label.from + 1, label.to - 1) : '';
  const key = labelText.trim() !== '' ? labelText : doc.sliceString(marks[0].to, marks[1].from);
  return facts.definitions.has(normalizeLabel(key));
}

function decorateLink(node: SyntaxNodeRef, context: ConstructContext): boolean {
  const { doc } = context;
  const nodeFrom = node.from;
  const nodeTo = node.to;
  // A footnote reference: the footnote scan draws it.
  if (doc.sliceString(nodeFrom, nodeFrom + 2) === '[^') return false;
  // Brackets that are no link ("array[0]", "[x]") stay as written.
  if (!isLink(node.node, doc, context.facts)) return true;
  const reveal = revealOver(nodeFrom, nodeTo);
  const marks = node.node.getChildren('LinkMark');
  if (marks.length >= 2) {
    // "[" and everything from "]" on (destination, title, label and the blanks between).
    context.hide(marks[0].from, marks[0].to, reveal);
    context.hide(marks[1].from, nodeTo, reveal);
  } else {
    for (let child = node.node.firstChild; child; child = child.nextSibling) {
      if (['LinkMark', 'URL', 'LinkTitle', 'LinkLabel'].includes(child.name))
        context.hide(child.from, child.to, reveal);
    }
  }
  context.mark(nodeFrom, nodeTo, 'cm-md-link');
  return true;
}

function decorateAutolink(node: SyntaxNodeRef, context: ConstructContext): boolean {
  const reveal = revealOver(node.from, node.to);
  for (let child = node.node.firstChild; child; child = child.nextSibling) {
    if (child.name === 'LinkMark') context.hide(child.from, child.to, reveal);
  }
  context.mark(node.from, node.to, 'cm-md-link');
  return false;
}

export const link: Construct = {
  nodes: ['Link', 'Autolink', 'URL'],
  decorate(node, context) {
    switch (node.name) {
      case 'Link':
        return decorateLink(node, context);
      case 'Autolink':
        return decorateAutolink(node, context);
      default: // a URL: marked when it stands in the text itself (not in a link or image)
        if (node.node.parent?.name === 'Paragraph') context.mark(node.from, node.to, 'cm-md-link');
        return false;
    }
  },
};
