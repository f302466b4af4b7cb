// Links: inline and reference links, autolinks ("<https://…>") and bare
// URLs in a paragraph. The brackets, destination and title are hidden while
// the caret is outside the link, and the text is marked as a link.
import type { SyntaxNode, SyntaxNodeRef } from '@lezer/common';
import { normalizeLabel } from '../textReading';
import { revealOver, type ConstructContext } from './context';
import type { Construct } from './construct';

const openParenthesis = 40;
const paragraphParent = ['Paragraph'];

/**
 * What decides whether a link or image node is one, read in one walk over
 * its children (a link is met hundreds of times per pass): its first two
 * marks ("[" and "]", or "![" and "]"), whether a "(" mark follows, and its
 * label ("[label]" of a full reference).
 */
interface LinkShape {
  /** Fewer than two marks: no link (-1 below). */
  marks: number;
  firstFrom: number;
  firstTo: number;
  secondFrom: number;
  secondTo: number;
  parenthesized: boolean;
  labelFrom: number;
  labelTo: number;
}

function linkShape(node: SyntaxNode, context: ConstructContext): LinkShape {
  const shape: LinkShape = {
    marks: 0,
    firstFrom: -1,
    firstTo: -1,
    secondFrom: -1,
    secondTo: -1,
    parenthesized: false,
    labelFrom: -1,
    labelTo: -1,
  };
  const cursor = node.cursor();
  if (!cursor.firstChild()) return shape;
  do {
    const name = cursor.name;
    if (name === 'LinkMark') {
      const { from, to } = cursor;
      if (shape.marks === 0) {
        shape.firstFrom = from;
        shape.firstTo = to;
      } else if (shape.marks === 1) {
        shape.secondFrom = from;
        shape.secondTo = to;
      }
      shape.marks++;
      if (to - from === 1 && context.charCodeAt(from) === openParenthesis)
        shape.parenthesized = true;
    } else if (name === 'LinkLabel' && shape.labelFrom < 0) {
      shape.labelFrom = cursor.from;
      shape.labelTo = cursor.to;
    }
  } while (cursor.nextSibling());
  return shape;
}

/**
 * Whether a link or image node of that shape is one: an inline link (a
 * destination in parentheses, maybe empty), or a full, collapsed or
 * shortcut reference whose label a definition resolves. The parser makes
 * every bracketed text a link node, and every "!" before one an image,
 * definitions or not.
 */
function shapeIsLink(shape: LinkShape, context: ConstructContext): boolean {
  if (shape.marks < 2) return false;
  if (shape.parenthesized) return true;
  const { doc } = context;
  const labelText =
    shape.labelFrom >= 0 ? doc.sliceString(shape.labelFrom + 1, shape.labelTo - 1) : '';
  const key =
    labelText.trim() !== '' ? labelText : doc.sliceString(shape.firstTo, shape.secondFrom);
  return context.facts.definitions.has(normalizeLabel(key));
}

/** Whether a link or image node of the syntax tree is one (see `shapeIsLink`). */
export function isLink(node: SyntaxNode, context: ConstructContext): boolean {
  return shapeIsLink(linkShape(node, context), context);
}

function decorateLink(node: SyntaxNodeRef, context: ConstructContext): boolean {
  const nodeFrom = node.from;
  const nodeTo = node.to;
  // A footnote reference ("[^"): the footnote scan draws it.
  if (context.charCodeAt(nodeFrom) === 91 && context.charCodeAt(nodeFrom + 1) === 94) return false;
  const shape = linkShape(node.node, context);
  // Brackets that are no link ("array[0]", "[x]") stay as written.
  if (!shapeIsLink(shape, context)) return true;
  const reveal = revealOver(nodeFrom, nodeTo);
  // "[" and everything from "]" on (destination, title, label and the blanks between).
  context.hide(shape.firstFrom, shape.firstTo, reveal);
  context.hide(shape.secondFrom, nodeTo, reveal);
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
        // (Asked of the walk's own position: a URL stands in every inline link.)
        if (node.matchContext(paragraphParent)) context.mark(node.from, node.to, 'cm-md-link');
        return false;
    }
  },
};
