// The front matter ("---" lines around YAML at the document's start): drawn
// as one block showing its body.
import { FrontMatterWidget } from '../widgets';
import type { Construct } from './construct';

export const frontMatter: Construct = {
  nodes: ['FrontMatter'],
  decorate(node, context) {
    const { doc } = context;
    const text = doc.sliceString(node.from, node.to);
    const body = text.split('\n').slice(1, -1).join('\n');
    const endPos = text.endsWith('\n') ? node.to - 1 : node.to;
    const last = doc.lineAt(endPos);
    context.blockWidget(
      node.from,
      last.to,
      new FrontMatterWidget(
        node.from,
        last.to,
        doc.sliceString(doc.lineAt(node.from).to + 1, last.from - 1) || body,
      ),
    );
    return false;
  },
};
