// HTML blocks on whole lines: drawn as one block of sanitised HTML. A
// "<details>" element whose body holds blank lines is parsed as several
// HTML blocks; the first is widened to the closing tag and the walk skips
// the others, so the element is drawn whole. The text scans keep out of
// HTML blocks.
import type { Tree } from '@lezer/common';
import { HtmlBlockWidget } from '../widgets';
import type { ConstructContext } from './context';
import type { Construct } from './construct';

const tagPattern = /<(\/?)([a-z][a-z0-9-]*)(?=[\s/>])(?:[^"'<>\r\n]|"[^"\r\n]*"|'[^'\r\n]*')*>/gi;

/**
 * Whether `text` holds "<details" followed by a blank or ">", in any case:
 * the pattern itself runs only from each "<d" or "<D", since a
 * case-insensitive pattern over a whole window costs much in the web view.
 */
function mentionsDetails(text: string): boolean {
  for (let at = text.indexOf('<'); at !== -1; at = text.indexOf('<', at + 1)) {
    const next = text.charCodeAt(at + 1);
    if ((next === 100 || next === 68) && /^<details[\s>]/i.test(text.slice(at, at + 9)))
      return true;
  }
  return false;
}

/** For each HTML block of the window opening a "<details>" closed in a later block: that close's end. */
function widenedDetails(context: ConstructContext): Map<number, number> {
  const widened = new Map<number, number>();
  if (!mentionsDetails(context.windowText)) return widened;
  const { doc } = context;
  const frontMatterEnd = context.facts.frontMatterEnd;
  const stack: (number | null)[] = [];
  const tree: Tree = context.tree;
  tree.iterate({
    from: context.windowFrom,
    to: context.windowTo,
    enter: (node) => {
      if (node.name !== 'HTMLBlock')
        return node.name === 'Document' || node.type.isTop || !node.type.name;
      if (node.to <= frontMatterEnd) return false;
      const text = doc.sliceString(node.from, node.to);
      if (/^\s*(<!--|<(script|style|pre|textarea)[\s>])/i.test(text)) return false;
      tagPattern.lastIndex = 0;
      for (let m = tagPattern.exec(text); m; m = tagPattern.exec(text)) {
        if (m[2].toLowerCase() !== 'details') continue;
        if (m[1] === '') {
          stack.push(m.index === 0 && context.isWholeLine(node.from, node.to) ? node.from : null);
        } else {
          const opened = stack.pop();
          const closeEnd = node.from + m.index + m[0].length;
          if (
            opened !== undefined &&
            opened !== null &&
            opened !== node.from &&
            context.isWholeLine(opened, closeEnd)
          ) {
            widened.set(opened, closeEnd);
          }
        }
      }
      return false;
    },
  });
  return widened;
}

export const htmlBlock: Construct = {
  nodes: ['HTMLBlock'],
  decorate(node, context) {
    const nodeFrom = node.from;
    const nodeTo = node.to;
    const blockEnd = context.local(htmlBlock, widenedDetails).get(nodeFrom) ?? nodeTo;
    if (!context.isWholeLine(nodeFrom, blockEnd)) return false;
    context.leaveToHtml(nodeFrom, blockEnd);
    context.blockWidget(
      nodeFrom,
      blockEnd,
      new HtmlBlockWidget(
        nodeFrom,
        blockEnd,
        context.doc.sliceString(nodeFrom, blockEnd),
        context.filePath,
      ),
    );
    if (blockEnd > nodeTo) context.skipUntil = blockEnd;
    return false;
  },
};
