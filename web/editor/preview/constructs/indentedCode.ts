// Indented code blocks (four blanks or a tab): drawn as a code block without
// a language, their whole lines taken; the text scans keep out of them.
import { CodeBlockWidget } from '../widgets';
import { defaultFence } from '../widgets';
import type { Construct } from './construct';

export const indentedCode: Construct = {
  nodes: ['CodeBlock'],
  decorate(node, context) {
    const { doc } = context;
    const first = doc.lineAt(node.from);
    const last = doc.lineAt(node.to);
    context.leaveToCode(first.from, last.to);
    const code = doc
      .sliceString(first.from, last.to)
      .split('\n')
      .map((line) => line.replace(/^(?: {1,4}|\t)/, ''))
      .join('\n');
    context.blockWidget(
      first.from,
      last.to,
      new CodeBlockWidget(first.from, last.to, code, '', true, defaultFence),
    );
    return false;
  },
};
