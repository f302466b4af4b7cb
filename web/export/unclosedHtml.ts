// Raw HTML whose element the sanitiser removes with its content, written
// without its end tag. An HTML parser lets such an element run on to its
// end tag, past the paragraph and the blocks after it: a "<style>" or
// "<textarea>" takes the rest of its paragraph, a "<template>" or "<form>"
// the rest of the document, and all of it is then removed. Here each such
// element ends where the Markdown around it does: a tag left open in a
// paragraph is dropped (the text after it stays text, as the editor shows
// it), and an HTML block closes what it leaves open at its own end.
import type { Html, Nodes, Root } from 'mdast';
import { strippedHtmlTags } from '../base/markdown';

/** The removed elements that hold content ("embed" is a void element: it never runs on). */
const runsOn = new Set(strippedHtmlTags.filter((tag) => tag !== 'embed'));

/** Elements whose "/>" closes them: the foreign ones; an HTML start tag ignores the slash. */
const selfClosing = new Set(['svg', 'math']);

const tagPattern = /<(\/?)([A-Za-z][A-Za-z0-9-]*)((?:[^>"']|"[^"]*"|'[^']*')*)>/g;
const comment = /<!--[\s\S]*?(?:-->|$)/g;

interface Tag {
  name: string;
  closing: boolean;
}

/** The start and end tags of the watched elements in `html`, in order; comments are passed over. */
function watchedTags(html: string): Tag[] {
  const tags: Tag[] = [];
  for (const match of html.replace(comment, '').matchAll(tagPattern)) {
    const name = match[2].toLowerCase();
    if (!runsOn.has(name)) continue;
    if (match[1] === '' && selfClosing.has(name) && match[3].trimEnd().endsWith('/')) continue;
    tags.push({ name, closing: match[1] === '/' });
  }
  return tags;
}

/**
 * The start tags left open by `tags`, innermost last, each with the index
 * of the tag in the list. An end tag closes the latest open tag of its name.
 */
function openTags(tags: readonly Tag[]): { name: string; index: number }[] {
  const open: { name: string; index: number }[] = [];
  tags.forEach((tag, index) => {
    if (!tag.closing) {
      open.push({ name: tag.name, index });
      return;
    }
    for (let at = open.length - 1; at >= 0; at -= 1) {
      if (open[at].name === tag.name) {
        open.splice(at, 1);
        return;
      }
    }
  });
  return open;
}

const phrasingParents = new Set(['paragraph', 'heading', 'tableCell']);

function htmlIn(node: Nodes, into: Html[]): Html[] {
  if (node.type === 'html') into.push(node);
  else if ('children' in node) for (const child of node.children) htmlIn(child, into);
  return into;
}

/** Drops each watched start tag of one paragraph's inline HTML that the paragraph never closes. */
function closeInline(nodes: readonly Html[]): void {
  const owners: Html[] = [];
  const tags: Tag[] = [];
  for (const node of nodes) {
    for (const tag of watchedTags(node.value)) {
      owners.push(node);
      tags.push(tag);
    }
  }
  // An inline HTML node is one tag, so dropping its node drops just that tag.
  for (const { index } of openTags(tags)) owners[index].value = '';
}

/** Ends an HTML block with the end tags of the watched elements it leaves open. */
function closeBlock(node: Html): void {
  const open = openTags(watchedTags(node.value));
  if (open.length === 0) return;
  node.value += open
    .reverse()
    .map(({ name }) => `</${name}>`)
    .join('');
}

/**
 * Ends every raw element the sanitiser removes with its content inside the
 * paragraph or HTML block it starts in (see above). Changes `tree` in place.
 */
export function endUnclosedHtml(tree: Root): void {
  const visit = (node: Nodes): void => {
    if (node.type === 'html') closeBlock(node);
    else if (phrasingParents.has(node.type)) closeInline(htmlIn(node, []));
    else if ('children' in node) for (const child of node.children) visit(child);
  };
  visit(tree);
}

/** The same as a Markdown plug-in, for a processor. */
export function endUnclosedHtmlPlugin() {
  return (tree: Root): void => endUnclosedHtml(tree);
}
