// Parsing a long Markdown text in pieces. The Markdown parser's work grows
// with the square of a document's length wherever a list ends before a
// heading or paragraph (it re-copies every event so far), so a 5 MB document
// takes minutes and gigabytes in one piece. The text is cut where no block
// can run over the cut (each cut is checked on the parsed piece, and undone
// when the piece's last block was left open), and references across pieces
// are resolved by handing each piece the definitions it lacks.
import type { Definition, FootnoteDefinition, Nodes, Root, RootContent } from 'mdast';

/** Pieces are cut at the first safe place after this many characters. */
export const markdownChunkLength = 32 * 1024;

type Block =
  | { kind: 'fence'; marker: string; length: number }
  | { kind: 'math'; length: number }
  | { kind: 'html'; end: RegExp }
  | { kind: 'frontMatter' };

const fenceOpen = /^ {0,3}(`{3,}|~{3,})(.*)$/;
const mathOpen = /^ {0,3}(\${2,})[^$]*$/;
/** HTML blocks that may hold blank lines, with what ends each (CommonMark's kinds 1 to 5). */
const htmlOpen: readonly (readonly [RegExp, RegExp])[] = [
  [/^ {0,3}<(?:script|pre|style|textarea)(?:[\s>]|$)/i, /<\/(?:script|pre|style|textarea)>/i],
  [/^ {0,3}<!--/, /-->/],
  [/^ {0,3}<\?/, /\?>/],
  [/^ {0,3}<![A-Za-z]/, />/],
  [/^ {0,3}<!\[CDATA\[/, /\]\]>/],
];

/** The block a line opens that may run over blank lines, if any. */
function opening(line: string): Block | null {
  const fence = fenceOpen.exec(line);
  if (fence && !(fence[1][0] === '`' && fence[2].includes('`'))) {
    return { kind: 'fence', marker: fence[1][0], length: fence[1].length };
  }
  const math = mathOpen.exec(line);
  if (math) return { kind: 'math', length: math[1].length };
  for (const [open, end] of htmlOpen) {
    // A kind that ends on its own first line holds no blank line.
    if (open.test(line)) return end.test(line.replace(open, '')) ? null : { kind: 'html', end };
  }
  return null;
}

/** Whether the line ends the open block. */
function closes(block: Block, line: string): boolean {
  switch (block.kind) {
    case 'fence': {
      const close = /^ {0,3}(`{3,}|~{3,})[ \t]*$/.exec(line);
      return close !== null && close[1][0] === block.marker && close[1].length >= block.length;
    }
    case 'math': {
      const close = /^ {0,3}(\${2,})[ \t]*$/.exec(line);
      return close !== null && close[1].length >= block.length;
    }
    case 'html':
      return block.end.test(line);
    case 'frontMatter':
      return /^---[ \t]*$/.test(line);
  }
}

const blank = /^[ \t]*$/;
/**
 * A line a piece may start with after a blank line: at the margin, and not
 * a list item (it could continue the list above), a thematic break or a
 * setext line (they start with the same characters).
 */
const pieceStart = /^[^\s\-*+0-9=]/;

/**
 * The text cut into pieces of about `length` characters at the starts of
 * lines where every block has likely ended: after a blank line, outside
 * fenced code, math, front matter and HTML blocks that may hold blank lines,
 * at a line that cannot continue a list. Joined, the pieces are the text.
 * A guess: `parseInPieces` checks each cut on the parsed piece.
 */
export function splitMarkdown(text: string, length = markdownChunkLength): string[] {
  if (text.length <= length) return [text];
  const pieces: string[] = [];
  let pieceStartAt = 0;
  let open: Block | null = /^---[ \t]*\r?\n/.test(text) ? { kind: 'frontMatter' } : null;
  let previousBlank = false;
  let lineStart = open ? text.indexOf('\n') + 1 : 0;
  while (lineStart < text.length) {
    const newline = text.indexOf('\n', lineStart);
    const lineEnd = newline === -1 ? text.length : newline;
    const line = text.slice(lineStart, lineEnd).replace(/\r$/, '');
    if (open) {
      if (closes(open, line)) open = null;
      previousBlank = false;
    } else if (blank.test(line)) {
      previousBlank = true;
    } else {
      if (previousBlank && lineStart - pieceStartAt >= length && pieceStart.test(line)) {
        pieces.push(text.slice(pieceStartAt, lineStart));
        pieceStartAt = lineStart;
      }
      open = opening(line);
      previousBlank = false;
    }
    lineStart = lineEnd + 1;
  }
  pieces.push(text.slice(pieceStartAt));
  return pieces;
}

/** How the parser names a label: white space runs as one space, trimmed, case folded. */
export function labelIdentifier(label: string): string {
  return label
    .replace(/[\t\n\r ]+/g, ' ')
    .replace(/^ | $/g, '')
    .toLowerCase()
    .toUpperCase()
    .toLowerCase();
}

interface Definitions {
  links: Map<string, string>;
  footnotes: Map<string, string>;
}

function collectDefinitions(node: Nodes, into: Definitions): void {
  if (node.type === 'definition') {
    const definition = node as Definition;
    if (!into.links.has(definition.identifier))
      into.links.set(definition.identifier, definition.label ?? definition.identifier);
  } else if (node.type === 'footnoteDefinition') {
    const definition = node as FootnoteDefinition;
    if (!into.footnotes.has(definition.identifier))
      into.footnotes.set(definition.identifier, definition.label ?? definition.identifier);
  }
  if ('children' in node) for (const child of node.children) collectDefinitions(child, into);
}

/** The labels written in brackets in a text, as identifiers (with "^" for footnotes). */
function bracketedLabels(text: string): Set<string> {
  const labels = new Set<string>();
  for (const match of text.matchAll(/\[(\^?)([^[\]]+)\]/g)) {
    labels.add(match[1] + labelIdentifier(match[2]));
  }
  return labels;
}

/** Cuts undone before the rest of the text is parsed at once. */
const maxUndoneCuts = 16;

/**
 * Whether a piece's last block was closed before the piece's end. A piece
 * ends with a blank line, which a closed block never takes in; a fence,
 * math block or HTML block left open runs to the piece's end.
 */
function endsClosed(tree: Root, piece: string): boolean {
  const end = tree.children.at(-1)?.position?.end.offset;
  return end === undefined || end < piece.length - 1;
}

/**
 * The syntax tree of a Markdown text, parsed in pieces (`splitMarkdown`)
 * by `parse` and joined: the tree one parse gives, but for node positions,
 * which count from each piece's start. A cut after which the piece's last
 * block is still open is undone (the piece is parsed again with the next
 * one). A piece that refers to a link or footnote defined in another piece
 * is parsed again with those definitions appended, which are then taken out
 * of its tree. Where that cannot be done safely (a label holding a bracket
 * or a backslash, appended definitions not read as such) the whole text is
 * parsed at once.
 */
export function parseInPieces(
  text: string,
  parse: (text: string) => Root,
  length = markdownChunkLength,
): Root {
  const cuts = splitMarkdown(text, length);
  if (cuts.length === 1) return parse(text);
  const pieces: string[] = [];
  const trees: Root[] = [];
  let undone = 0;
  for (let next = 0; next < cuts.length;) {
    let piece = cuts[next++];
    let tree = parse(piece);
    while (next < cuts.length && !endsClosed(tree, piece)) {
      undone += 1;
      if (undone > maxUndoneCuts) {
        piece += cuts.slice(next).join('');
        next = cuts.length;
      } else {
        piece += cuts[next++];
      }
      tree = parse(piece);
    }
    pieces.push(piece);
    trees.push(tree);
  }
  if (pieces.length === 1) return trees[0];

  const own = trees.map((tree) => {
    const definitions: Definitions = { links: new Map(), footnotes: new Map() };
    collectDefinitions(tree, definitions);
    return definitions;
  });
  const all: Definitions = { links: new Map(), footnotes: new Map() };
  for (const definitions of own) {
    for (const [id, label] of definitions.links) if (!all.links.has(id)) all.links.set(id, label);
    for (const [id, label] of definitions.footnotes)
      if (!all.footnotes.has(id)) all.footnotes.set(id, label);
  }
  const labels = [...all.links.values(), ...all.footnotes.values()];
  if (labels.some((label) => /[[\]\\]/.test(label))) return parse(text);

  for (let index = 0; index < pieces.length; index += 1) {
    const mentioned = bracketedLabels(pieces[index]);
    const appended: string[] = [];
    for (const [id, label] of all.links) {
      if (!own[index].links.has(id) && mentioned.has(id)) appended.push(`[${label}]: #`);
    }
    for (const [id, label] of all.footnotes) {
      if (!own[index].footnotes.has(id) && mentioned.has(`^${id}`)) appended.push(`[^${label}]: .`);
    }
    if (appended.length === 0) continue;
    const piece = pieces[index];
    const tree = parse(`${piece}\n\n${appended.join('\n\n')}\n`);
    const kept = tree.children.filter(
      (child: RootContent) => (child.position?.start.offset ?? 0) < piece.length,
    );
    // The last piece may end inside a block that swallows what is appended.
    if (tree.children.length - kept.length !== appended.length) return parse(text);
    trees[index] = { ...tree, children: kept };
  }
  return { type: 'root', children: trees.flatMap((tree) => tree.children) };
}
