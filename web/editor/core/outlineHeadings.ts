// The outline's headings as the editor sees its document: the headings of
// the top level read from the syntax tree where the document is parsed (its
// front matter is a node of its own there, so it is passed over), and from
// the shared block scanner where it is not yet (text skipped far above the
// viewport, the rest below the parsed part, or all of it while a small
// document's parse is incomplete).
import { syntaxTree } from '@codemirror/language';
import type { EditorState, Text } from '@codemirror/state';
import type { SyntaxNode, Tree } from '@lezer/common';
import {
  atxHeadingContent,
  frontMatterEndIn,
  scanHeadingSites,
  type HeadingSite,
} from '../../base/markdown';
import { isChunkedTree, unparsedRanges } from './chunkedParser';

const atxHeading = /^ATXHeading([1-6])$/;
const setextHeading = /^SetextHeading([12])$/;

/** The heading a top-level node of the tree stands for, or null. */
function headingOfNode(node: SyntaxNode, doc: Text): HeadingSite | null {
  const atx = atxHeading.exec(node.name);
  if (atx) {
    const content = atxHeadingContent(doc.sliceString(node.from, node.to));
    if (!content) return null;
    return { level: Number(atx[1]), text: content.text, line: doc.lineAt(node.from).number };
  }
  const setext = setextHeading.exec(node.name);
  if (setext) {
    const underline = node.lastChild;
    const textEnd = underline?.name === 'HeaderMark' ? underline.from : node.to;
    const text = doc
      .sliceString(node.from, textEnd)
      .split('\n')
      .map((line) => line.trim())
      .filter((line) => line !== '')
      .join(' ');
    return { level: Number(setext[1]), text, line: doc.lineAt(node.from).number };
  }
  return null;
}

/**
 * The headings the shared scanner finds from the line at `from` (a place
 * where blocks start afresh) to `to`, after the front matter when `from` is
 * the document's start.
 */
function scanRange(doc: Text, from: number, to: number): HeadingSite[] {
  if (from === 0) from = frontMatterEndIn(doc.length, (start, end) => doc.sliceString(start, end));
  if (from >= to) return [];
  const firstLine = doc.lineAt(from).number;
  const lastLine = doc.lineAt(Math.max(from, to - 1)).number;
  return scanHeadingSites(doc.iterLines(firstLine, lastLine + 1), firstLine);
}

/**
 * The headings of the document's top level in document order, with their
 * text as written (see `HeadingSite`).
 */
export function editorHeadingSites(state: EditorState): HeadingSite[] {
  return headingSitesOf(state.doc, syntaxTree(state));
}

/** `editorHeadingSites` of a document and the syntax tree the editor has for it so far. */
export function headingSitesOf(doc: Text, tree: Tree): HeadingSite[] {
  // Where the tree's reading ends and the scanner can take over: a chunked
  // tree ends where a chunk could start; any other tree must be complete.
  const parsedEnd = isChunkedTree(tree) || tree.length >= doc.length ? tree.length : 0;
  if (parsedEnd === 0) return scanRange(doc, 0, doc.length);

  const sites: HeadingSite[] = [];
  for (let node = tree.topNode.firstChild; node; node = node.nextSibling) {
    const heading = headingOfNode(node, doc);
    if (heading) sites.push(heading);
  }
  const unparsed = unparsedRanges(tree);
  if (parsedEnd < doc.length) unparsed.push({ from: parsedEnd, to: doc.length });
  if (unparsed.length === 0) return sites;
  for (const range of unparsed) sites.push(...scanRange(doc, range.from, range.to));
  return sites.sort((a, b) => a.line - b.line);
}
