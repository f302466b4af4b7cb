// Markdown to the HTML of a document body, the export's core: parse with
// the GitHub extensions, math and front matter, admit raw HTML, sanitise
// it, then add marks, formulas and highlighting (as the libraries' own
// markup), and serialise. Pure and synchronous, so that it runs alike on
// the page and in a worker.
import type { ElementContent, Root as HastRoot, RootContent } from 'hast';
import { toHtml } from 'hast-util-to-html';
import type { Nodes as MarkdownNode, Root as MarkdownRoot } from 'mdast';
import rehypeRaw from 'rehype-raw';
import rehypeSanitize from 'rehype-sanitize';
import remarkFrontmatter from 'remark-frontmatter';
import remarkGfm from 'remark-gfm';
import remarkMath from 'remark-math';
import remarkParse from 'remark-parse';
import remarkRehype from 'remark-rehype';
import { unified } from 'unified';
import type { VFile } from 'vfile';
import { lighterAutolinkLiterals } from './autolinkLiterals';
import { displayMathParagraphs, dollarMathPlugin } from './dollarMath';
import { fragmentLinksPlugin } from './fragmentLinks';
import { highlightCodePlugin } from './highlightStep';
import {
  convertCuts,
  convertInPieces,
  markdownChunkLength,
  parseInPieces,
  planPieces,
  type ConvertedRun,
  type PiecePlan,
  type PlanWindow,
} from './markdownChunks';
import { markSyntaxPlugin } from './markSyntax';
import { typesetMathPlugin } from './mathStep';
import { exportSanitizeSchema } from './sanitizeSchema';
import { endUnclosedHtmlPlugin } from './unclosedHtml';

/** The named steps of the pipeline, in order, as the step timings report them. */
export const bodyPipelineSteps = [
  'parse',
  'toHtmlTree',
  'rawHtml',
  'sanitize',
  'fragmentLinks',
  'mark',
  'math',
  'highlight',
  'stringify',
] as const;
export type BodyPipelineStep = (typeof bodyPipelineSteps)[number];

/** Milliseconds spent per step; filled in when passed to `renderBodyHtml`. */
export type StepTimings = Partial<Record<BodyPipelineStep, number>>;

function hasRawNode(nodes: readonly RootContent[]): boolean {
  for (const node of nodes) {
    if (node.type === 'raw') return true;
    if (node.type === 'element' && hasRawNode(node.children)) return true;
  }
  return false;
}

/**
 * Data attributes set to `true` (the footnote markers) as the empty text
 * that parsing HTML gives them, so that they serialise alike with and
 * without raw HTML in the document.
 */
function emptyBooleanData(nodes: readonly RootContent[]): void {
  for (const node of nodes) {
    if (node.type !== 'element') continue;
    for (const [name, value] of Object.entries(node.properties)) {
      if (value === true && name.startsWith('data')) node.properties[name] = '';
    }
    emptyBooleanData(node.children);
  }
}

/**
 * The contents of the document's own `pre` elements (code blocks and
 * display formulas), taken out while the raw HTML is parsed and put back
 * after: the HTML parser would read them again for nothing and drop a code
 * block's leading blank line (it skips a line feed after `<pre>`, even with
 * `<code>` in between). Each `pre` keeps a numbered mark meanwhile; the
 * mark carries a key of this call, so a mark written in the document's own
 * HTML is not taken for one.
 */
function setPreContentsAside(nodes: RootContent[], key: string, aside: ElementContent[][]): void {
  for (const node of nodes) {
    if (node.type !== 'element') continue;
    if (node.tagName === 'pre') {
      node.properties.dataExportPre = `${key}:${aside.length}`;
      aside.push(node.children);
      node.children = [];
    } else {
      setPreContentsAside(node.children, key, aside);
    }
  }
}

function putPreContentsBack(nodes: RootContent[], key: string, aside: ElementContent[][]): void {
  for (const node of nodes) {
    if (node.type !== 'element') continue;
    const mark = node.properties.dataExportPre;
    if (node.tagName === 'pre' && typeof mark === 'string' && mark.startsWith(`${key}:`)) {
      delete node.properties.dataExportPre;
      node.children = aside[Number(mark.slice(key.length + 1))] ?? [];
    } else {
      putPreContentsBack(node.children, key, aside);
    }
  }
}

let parseKeyCounter = 0;

/**
 * Parses the raw HTML written in the document into elements. A tree without
 * raw HTML is not parsed again: that would give the same tree and cost as
 * much as the Markdown parse itself on large documents.
 */
function rawHtmlPlugin() {
  const parse = rehypeRaw();
  return (tree: HastRoot, file: VFile): HastRoot => {
    if (!hasRawNode(tree.children)) {
      emptyBooleanData(tree.children);
      return tree;
    }
    parseKeyCounter += 1;
    const key = `${parseKeyCounter}-${Math.random().toString(36).slice(2)}`;
    const aside: ElementContent[][] = [];
    setPreContentsAside(tree.children, key, aside);
    const parsed = parse(tree, file) as HastRoot;
    putPreContentsBack(parsed.children, key, aside);
    return parsed;
  };
}

type TransformerFunction = (tree: unknown, file: VFile) => unknown;
type PluginFunction = (this: unknown, ...options: unknown[]) => TransformerFunction | void;

/** The plugin with its transformer's run time added to `timings[step]`. */
function timed<P>(step: BodyPipelineStep, plugin: P, timings?: StepTimings): P {
  if (!timings) return plugin;
  const attach = plugin as unknown as PluginFunction;
  const measured: PluginFunction = function (this: unknown, ...options) {
    const transform = attach.apply(this, options);
    if (!transform) return transform;
    return (tree, file) => {
      const start = performance.now();
      const result = transform(tree, file);
      timings[step] = (timings[step] ?? 0) + performance.now() - start;
      return result;
    };
  };
  return measured as unknown as P;
}

/**
 * The body HTML of a Markdown text (before diagrams are drawn), parsed and
 * converted in pieces where it can be (markdownChunks.ts), so that long texts
 * take time in proportion to their length and the memory of their largest
 * piece, else parsed in pieces and converted whole: front
 * matter dropped; raw HTML parsed and sanitised with `exportSanitizeSchema`
 * before anything adds elements of its own; "==text==" marked; formulas
 * typeset by KaTeX (a formula it rejects in KaTeX's error form; untrusted
 * commands refused); fenced code highlighted with the editor's grammars;
 * attribute values in double quotes. Throws only when a library fails.
 * With `timings`, the milliseconds of each step are added there;
 * `pieceLength` is the length pieces are cut at (tests cut small pieces).
 */
export function renderBodyHtml(
  markdown: string,
  timings?: StepTimings,
  pieceLength = markdownChunkLength,
): string {
  const { parsePiece, convert } = bodyConverter(timings);
  const pieces = convertInPieces(markdown, parsePiece, convert, pieceLength);
  if (pieces) return joinPieces(pieces);
  return convert(parseInPieces(markdown, parsePiece, pieceLength)).html;
}

/** Where `renderBodyInPieces` hands the body. */
export interface BodyPieceSink {
  /** The next text of the body. */
  piece(html: string): void;
  /** The texts handed so far are void: the body starts again with the next piece. */
  restart(): void;
}

/**
 * The text `renderBodyHtml` gives, handed to `sink` in order as each piece
 * of the document is converted, so that neither the whole text nor the
 * pieces' outputs are ever held together. Joined, the pieces handed after
 * the last restart are that text. A text that turns out to need converting
 * whole after some pieces were handed restarts, then comes as one piece.
 * Throws only when a library fails.
 */
export function renderBodyInPieces(
  markdown: string,
  sink: BodyPieceSink,
  timings?: StepTimings,
  pieceLength = markdownChunkLength,
): void {
  const { parsePiece, convert } = bodyConverter(timings);
  let handed = false;
  const handOn = (tree: MarkdownRoot): void => {
    const text = bodyPieceText(convert(tree), handed);
    if (text === null) return;
    sink.piece(text);
    handed = true;
  };
  if (convertInPieces(markdown, parsePiece, handOn, pieceLength)) return;
  if (handed) sink.restart();
  sink.piece(convert(parseInPieces(markdown, parsePiece, pieceLength)).html);
}

/**
 * The plan for converting the body of `markdown` a run of pieces at a time
 * (`convertBodyRun`, on several workers at once), or null where
 * `renderBodyInPieces` converts it whole. Parses the pieces that may hold
 * link definitions.
 */
export function planBody(markdown: string, pieceLength = markdownChunkLength): PiecePlan | null {
  return planPieces(markdown, bodyConverter().parsePiece, pieceLength);
}

/**
 * The body's pieces converted from cut `from` of a plan until one ends at
 * or after cut `to`, as `renderBodyInPieces` converts them when it gets to
 * cut `from` (markdownChunks.ts `convertCuts`). Throws only when a library
 * fails.
 */
export function convertBodyRun(
  window: PlanWindow,
  from: number,
  to: number,
): ConvertedRun<PieceHtml> {
  const { parsePiece, convert } = bodyConverter();
  return convertCuts(window, from, to, parsePiece, convert);
}

/**
 * The text a converted piece adds to the body handed on piece by piece,
 * as `joinPieces` joins them: a line break before each piece that gave
 * nodes but the first (`afterAnother`: a piece was handed before); null
 * for a piece that gave none.
 */
export function bodyPieceText(piece: PieceHtml, afterAnother: boolean): string | null {
  if (piece.nodes === 0) return null;
  return afterAnother ? `\n${piece.html}` : piece.html;
}

/**
 * The pipeline's two halves for one conversion: the parse of a piece of
 * Markdown into its tree, and a tree's conversion into HTML.
 */
function bodyConverter(timings?: StepTimings) {
  const toHtmlTree = unified()
    .use(remarkParse)
    .use(remarkFrontmatter)
    .use(remarkGfm)
    .use(lighterAutolinkLiterals)
    // "$$" pairs and blocks; single dollars by the editor's rule.
    .use(remarkMath, { singleDollarTextMath: false })
    .use(dollarMathPlugin)
    .use(endUnclosedHtmlPlugin)
    // Footnote ids without the library's prefix: the sanitiser adds it to
    // every id, and the fragment-link step to every link, exactly once.
    .use(timed('toHtmlTree', remarkRehype, timings), {
      allowDangerousHtml: true,
      clobberPrefix: '',
    });
  const sanitize = unified()
    .use(timed('rawHtml', rawHtmlPlugin, timings))
    .use(timed('sanitize', rehypeSanitize, timings), exportSanitizeSchema);
  const finish = unified()
    .use(timed('fragmentLinks', fragmentLinksPlugin, timings))
    .use(timed('mark', markSyntaxPlugin, timings))
    .use(timed('math', typesetMathPlugin, timings))
    .use(timed('highlight', highlightCodePlugin, timings));

  const parsePiece = (piece: string): MarkdownRoot => {
    const start = performance.now();
    const pieceTree = toHtmlTree.parse(piece);
    displayMathParagraphs(pieceTree, piece);
    // Pieces are joined and checked by the positions of top-level nodes only.
    for (const node of pieceTree.children) forgetPositions(node);
    if (timings) timings.parse = (timings.parse ?? 0) + performance.now() - start;
    return pieceTree;
  };
  /** The HTML of a Markdown tree, and whether the tree gave any HTML nodes at all. */
  const convert = (tree: MarkdownRoot): PieceHtml => {
    for (const node of tree.children) node.position = undefined;
    // Each tree is let go as soon as the next is built.
    let htmlTree = toHtmlTree.runSync(tree) as HastRoot;
    tree.children = [];
    const nodes = htmlTree.children.length;
    htmlTree = sanitize.runSync(htmlTree) as HastRoot;
    htmlTree = finish.runSync(htmlTree) as HastRoot;
    const start = performance.now();
    const html = writeInPieces(htmlTree);
    if (timings) timings.stringify = (timings.stringify ?? 0) + performance.now() - start;
    return { html, nodes };
  };
  return { parsePiece, convert };
}

/** A piece's HTML, and how many nodes its tree had before sanitising (0: it gave none). */
export interface PieceHtml {
  html: string;
  nodes: number;
}

/**
 * The pieces' HTML as one text, as the whole document's tree would be
 * written: a line break between the top-level nodes of neighbouring
 * pieces, none for a piece that gave no node (definitions, front matter);
 * a piece whose nodes the sanitiser removed still has its line breaks.
 */
function joinPieces(pieces: readonly PieceHtml[]): string {
  return pieces
    .filter((piece) => piece.nodes > 0)
    .map((piece) => piece.html)
    .join('\n');
}

/**
 * Drops the source positions below `node` (its own stays): nothing after
 * the parse reads them, and they are three objects on every node of the
 * Markdown tree and of the HTML tree built from it, a good part of the
 * export's memory. Set to undefined rather than deleted, which would leave
 * each node a slower, larger object in the script engine.
 */
function forgetPositions(node: MarkdownNode): void {
  if (!('children' in node)) return;
  for (const child of node.children) {
    child.position = undefined;
    forgetPositions(child);
  }
}

/** Top-level nodes serialised at a time. */
const writtenAtOnce = 256;

/**
 * The tree as HTML text, attribute values in double quotes; raw nodes
 * (KaTeX's and the highlighter's markup, which only the math and highlight
 * steps add after the sanitiser) as
 * they are. Written a run of top-level nodes at a time, each run let go
 * once written, so the text and the whole tree are never held together.
 * Empties the tree.
 */
function writeInPieces(tree: HastRoot): string {
  const nodes = tree.children;
  tree.children = [];
  const pieces: string[] = [];
  for (let from = 0; from < nodes.length; from += writtenAtOnce) {
    const run = nodes.slice(from, from + writtenAtOnce);
    nodes.fill(emptyText, from, from + writtenAtOnce);
    pieces.push(toHtml({ type: 'root', children: run }, { allowDangerousHtml: true }));
  }
  return pieces.join('');
}

const emptyText: RootContent = { type: 'text', value: '' };
