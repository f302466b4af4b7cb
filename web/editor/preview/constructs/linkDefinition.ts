// Link reference definitions ("[label]: url"), on a line of their own:
// drawn as a block naming the label and its target; the line's text shows
// while the caret is inside it.
import { getLocale, translate } from '../../../base/messages';
import { MetadataWidget } from '../widgets';
import { normalizeLabel } from '../textReading';
import { revealInside } from './context';
import type { Construct } from './construct';

export const linkDefinition: Construct = {
  nodes: ['LinkReference'],
  decorate(node, context) {
    const { doc } = context;
    const nodeFrom = node.from;
    const nodeTo = node.to;
    const text = doc.sliceString(nodeFrom, nodeTo);
    const label = node.node.getChild('LinkLabel');
    const labelText = label ? doc.sliceString(label.from + 1, label.to - 1) : '';
    // A footnote's definition: the footnote scan draws it.
    if (labelText.startsWith('^') || !context.isWholeLine(nodeFrom, nodeTo)) return false;
    const definition = context.facts.definitions.get(normalizeLabel(labelText));
    const preview = translate(getLocale(), 'editor.linkDefinition', {
      label: labelText,
      url: definition?.url ?? '',
    });
    context.blockWidget(
      nodeFrom,
      nodeTo,
      new MetadataWidget(nodeFrom, nodeTo, text, preview, 'reference'),
      revealInside(nodeFrom, nodeTo),
    );
    return false;
  },
};
