// Images ("![alt](url "title")", or by a reference a definition resolves):
// drawn in place, as a block when the image is its line's whole text (its
// text shows while the caret is inside it), in the line's flow otherwise.
// The source is resolved against the document's file; an image pasted but
// not saved yet shows from the copy held in memory.
import type { SyntaxNode } from '@lezer/common';
import { pendingImageSource, resolveImageSource } from '../../host';
import type { DocumentFacts } from '../textReading';
import { ImageWidget } from '../widgets';
import { normalizeLabel } from '../textReading';
import type { LineSource } from '../textReading';
import { revealInside } from './context';
import { isLink } from './link';
import type { Construct } from './construct';

interface ImageFields {
  alt: string;
  url: string;
  title: string;
  resolved: string;
  pending: string | null;
}

function imageFields(
  node: SyntaxNode,
  doc: LineSource,
  facts: DocumentFacts,
  filePath: string | null,
): ImageFields {
  const marks = node.getChildren('LinkMark');
  const altEnd = marks.find((m) => doc.sliceString(m.from, m.to) === ']');
  const alt = altEnd ? doc.sliceString(node.from + 2, altEnd.from) : '';
  let url = '';
  let title = '';
  const urlNode = node.getChild('URL');
  const titleNode = node.getChild('LinkTitle');
  if (urlNode) {
    url = doc.sliceString(urlNode.from, urlNode.to).replace(/^<|>$/g, '');
    if (titleNode) title = doc.sliceString(titleNode.from + 1, titleNode.to - 1);
  } else {
    const label = node.getChild('LinkLabel');
    const key = label ? doc.sliceString(label.from + 1, label.to - 1) : alt;
    const definition = facts.definitions.get(normalizeLabel(key === '' ? alt : key));
    if (definition) {
      url = definition.url;
      title = definition.title;
    }
  }
  return {
    alt,
    url,
    title,
    resolved: resolveImageSource(filePath, url),
    pending: pendingImageSource(url),
  };
}

export const image: Construct = {
  nodes: ['Image'],
  decorate(node, context) {
    const nodeFrom = node.from;
    const nodeTo = node.to;
    // "![x]" that no definition resolves is text ("![[foo]]" too); a link inside it still shows as one.
    if (!isLink(node.node, context)) return true;
    const fields = imageFields(node.node, context.doc, context.facts, context.filePath);
    const whole = context.isWholeLine(nodeFrom, nodeTo);
    const widget = new ImageWidget(
      nodeFrom,
      nodeTo,
      fields.url,
      fields.alt,
      fields.resolved,
      !whole,
      fields.title,
      fields.pending,
    );
    if (whole) context.blockWidget(nodeFrom, nodeTo, widget, revealInside(nodeFrom, nodeTo));
    else context.inlineWidget(nodeFrom, nodeTo, widget);
    return false;
  },
};
