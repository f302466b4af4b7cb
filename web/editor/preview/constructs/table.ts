// Tables on whole lines: drawn by the table widget the editor registers
// (none registered: left as text).
import { currentDrawGeneration, tableWidget } from '../widgets';
import type { Construct } from './construct';

export const table: Construct = {
  nodes: ['Table'],
  decorate(node, context) {
    if (tableWidget && context.isWholeLine(node.from, node.to)) {
      const widget = tableWidget(
        context.state,
        node.node,
        context.filePath,
        currentDrawGeneration(),
      );
      if (widget) context.blockWidget(node.from, node.to, widget);
    }
    return false;
  },
};
