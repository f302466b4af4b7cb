// Inline HTML tags within a line: "<br>" and "<img>" are drawn; a pair of
// allowed tags ("<b>…</b>", "<a href>…</a>") on one line has its tags hidden
// while the caret is outside and the text between styled (a link only with
// a safe address). Other tags stay as written.
import { htmlTagClasses, sanitizeUrl } from '../../../base/markdown';
import { InlineHtmlWidget } from '../widgets';
import { revealOver, type ConstructContext } from './context';
import type { Construct } from './construct';

const inlineTagHead = /^<(\/?)([a-z]+)(?=[\s/>])/i;
const hrefPattern = /\bhref\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s>]+))/i;

interface OpenTag {
  from: number;
  to: number;
  raw: string;
}

/** The opening tags of one line waiting for their closing partner, per tag name. */
interface OpenTags {
  line: number;
  byName: Map<string, OpenTag[]>;
}

const noOpenTags = (): OpenTags => ({ line: -1, byName: new Map() });

export const inlineHtml: Construct = {
  nodes: ['HTMLTag'],
  decorate(node, context) {
    const open = context.local(inlineHtml, noOpenTags);
    const lineNumber = context.doc.lineAt(node.from).number;
    if (lineNumber !== open.line) {
      open.line = lineNumber;
      open.byName = new Map();
    }
    decorateTag(node.from, node.to, open.byName, context);
    return false;
  },
};

function decorateTag(
  tagFrom: number,
  tagTo: number,
  openTags: Map<string, OpenTag[]>,
  context: ConstructContext,
): void {
  const raw = context.doc.sliceString(tagFrom, tagTo);
  const head = inlineTagHead.exec(raw);
  if (!head) return;
  const closing = head[1] === '/';
  const name = head[2].toLowerCase();
  if (!closing && (name === 'br' || name === 'img')) {
    context.inlineWidget(tagFrom, tagTo, new InlineHtmlWidget(raw, name, context.filePath));
    return;
  }
  if (!(name in htmlTagClasses)) return;
  if (!closing) {
    if (raw.endsWith('/>') || raw.includes('\n')) return;
    const stack = openTags.get(name) ?? [];
    stack.push({ from: tagFrom, to: tagTo, raw });
    openTags.set(name, stack);
    return;
  }
  const opening = openTags.get(name)?.pop();
  if (!opening) return;
  const reveal = revealOver(opening.from, tagTo);
  context.hide(opening.from, opening.to, reveal);
  context.hide(tagFrom, tagTo, reveal);
  if (tagFrom <= opening.to) return;
  if (name === 'a') {
    const href = hrefPattern.exec(opening.raw);
    const url = href ? sanitizeUrl(href[1] ?? href[2] ?? href[3] ?? '', 'link') : undefined;
    if (url !== undefined)
      context.mark(opening.to, tagFrom, htmlTagClasses.a, { 'data-html-href': url });
    return;
  }
  context.mark(opening.to, tagFrom, htmlTagClasses[name]);
}
