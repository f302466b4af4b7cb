// Fenced code blocks ("```lang" … "```"): a closed fence standing on whole
// lines is drawn as a block, highlighted for its language, or as a diagram
// (see diagram.ts). A fence inside a list item's line is left as text with
// its fence marks hidden while the caret is outside; an unclosed fence stays
// text. In a block quote the code's lines carry the quote's marks too, and
// those are hidden. The text scans keep out of the code.
import { CodeBlockWidget } from '../widgets';
import { defaultFence, readFence } from '../widgets';
import { neverReveal, revealOver } from './context';
import type { Construct } from './construct';
import { diagramWidget } from './diagram';

export const fencedCode: Construct = {
  nodes: ['FencedCode'],
  decorate(node, context) {
    const { doc } = context;
    const nodeFrom = node.from;
    const nodeTo = node.to;
    context.leaveToCode(nodeFrom, nodeTo);
    for (const quoteMark of node.node.getChildren('QuoteMark'))
      context.hide(quoteMark.from, context.followingSpace(quoteMark.to), neverReveal);
    const marks = node.node.getChildren('CodeMark');
    const openLine = doc.lineAt(nodeFrom);
    const closed =
      marks.length >= 2 && doc.lineAt(marks[marks.length - 1].from).number > openLine.number;
    if (!closed) return false;
    const closeMark = marks[marks.length - 1];
    const closeLine = doc.lineAt(closeMark.from);
    if (!context.isWholeLine(nodeFrom, nodeTo)) {
      const reveal = revealOver(nodeFrom, nodeTo);
      // From the fence on: a quote's mark before it is hidden on its own.
      context.hide(marks[0].from, openLine.to, reveal);
      context.hide(closeMark.from, closeMark.to, reveal);
      return false;
    }
    const fence = readFence(openLine.text) ?? defaultFence;
    const codeFrom = openLine.to + 1;
    const codeTo = closeLine.from - 1;
    const code = codeTo >= codeFrom ? doc.sliceString(codeFrom, codeTo) : '';
    const diagram = diagramWidget(fence.info.trim().toLowerCase(), nodeFrom, nodeTo, code);
    if (diagram) {
      context.blockWidget(nodeFrom, nodeTo, diagram);
      return false;
    }
    const lang = fence.info.trim().split(/\s+/)[0] ?? '';
    context.blockWidget(
      nodeFrom,
      nodeTo,
      new CodeBlockWidget(nodeFrom, nodeTo, code, lang, false, fence),
    );
    return false;
  },
};
