// Parsing a long Markdown text in pieces. The Markdown parser's work grows
// with the square of a document's length wherever a list ends before a
// heading or paragraph (it re-copies every event so far), so a 5 MB document
// takes minutes and gigabytes in one piece. The text is cut where no block
// can run over the cut (each cut is checked on the parsed piece, and undone
// when the piece's last block was left open), and references across pieces
// are resolved by handing each piece the definitions it lacks.
import type { Definition, FootnoteDefinition, Html, Nodes, Root, RootContent } from 'mdast';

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
 * setext line (they start with the same characters), nor an HTML block (the
 * HTML parser reads a fragment's first tag by other rules than a tag in the
 * middle of a document).
 */
const pieceStart = /^[^\s\-*+0-9=<]/;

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
export const maxUndoneCuts = 16;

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

/** HTML elements without content or end tag. */
const voidElements = new Set(
  'area base br col embed hr img input keygen link meta param source track wbr'.split(' '),
);
/** Elements whose content the HTML parser reads as text up to their end tag. */
const textElements = new Set(
  'script style textarea title xmp iframe noembed noframes noscript plaintext'.split(' '),
);
const tagPattern = /<(\/?)([A-Za-z][A-Za-z0-9-]*)(?:[^>"']|"[^"]*"|'[^']*')*>/y;

function collectHtml(node: Nodes, into: string[]): void {
  if (node.type === 'html') into.push((node as Html).value);
  if ('children' in node) for (const child of node.children) collectHtml(child, into);
}

/**
 * Whether the raw HTML written in a piece leaves the HTML parser as it
 * found it: every element it opens closed again by its own end tag, in
 * order, and no comment, text element or tag left unfinished. The export
 * parses a piece's raw HTML on its own, so what one piece leaves open
 * would otherwise not hold the next piece as it does in the whole
 * document. Anything less tidy (an implied end, end tags out of order)
 * counts as open: the piece is then joined with the next one.
 */
export function leavesHtmlClosed(tree: Root): boolean {
  const values: string[] = [];
  collectHtml(tree, values);
  if (values.length === 0) return true;
  const html = values.join('');
  const open: string[] = [];
  let at = 0;
  while ((at = html.indexOf('<', at)) !== -1) {
    if (html.startsWith('<!--', at)) {
      const end = html.indexOf('-->', at + 4);
      if (end === -1) return false;
      at = end + 3;
      continue;
    }
    if (html.startsWith('<!', at) || html.startsWith('<?', at)) {
      const end = html.indexOf('>', at);
      if (end === -1) return false;
      at = end + 1;
      continue;
    }
    tagPattern.lastIndex = at;
    const tag = tagPattern.exec(html);
    if (!tag) {
      // A "<" that starts no tag is text; one that starts an unfinished tag is not.
      if (/^<\/?[A-Za-z]/.test(html.slice(at, at + 3))) return false;
      at += 1;
      continue;
    }
    at = tagPattern.lastIndex;
    const name = tag[2].toLowerCase();
    if (tag[1]) {
      if (open.at(-1) !== name) return false;
      open.pop();
    } else if (textElements.has(name)) {
      const end = new RegExp(`</${name}`, 'ig');
      end.lastIndex = at;
      if (!end.exec(html)) return false;
      at = end.lastIndex - name.length - 2;
      open.push(name);
    } else if (!voidElements.has(name)) {
      // "<div/>" opens a div in HTML; only foreign elements close themselves.
      const foreign =
        name === 'svg' || name === 'math' || open.includes('svg') || open.includes('math');
      if (!(foreign && tag[0].endsWith('/>'))) open.push(name);
    }
  }
  return open.length === 0;
}

/** A link definition of a text and the index of the cut it was found in. */
export interface FoundDefinition {
  definition: Definition;
  cut: number;
}

function definitionsIn(node: Nodes, into: Definition[]): boolean {
  if (node.type === 'footnoteDefinition') return false;
  if (node.type === 'definition') into.push(node as Definition);
  if ('children' in node) {
    for (const child of node.children) if (!definitionsIn(child, into)) return false;
  }
  return true;
}

const sameDefinition = (a: Definition, b: Definition) =>
  a.identifier === b.identifier && a.url === b.url && a.title === b.title;

/**
 * A text's cuts and its link definitions, all that converting any run of
 * its cuts needs: the cuts of `splitMarkdown`, the definitions each cut
 * holds read alone, and the first definition of each label with its cut.
 */
export interface PiecePlan {
  cuts: string[];
  cutDefinitions: Definition[][];
  found: FoundDefinition[];
}

/**
 * The plan for converting a text piece by piece, or null where the text
 * must be converted whole: it is short; it has footnotes (numbered and
 * listed for the whole text); or a label holds a bracket or a backslash.
 * Parses each cut that may hold a definition.
 */
export function planPieces(
  text: string,
  parse: (text: string) => Root,
  length = markdownChunkLength,
): PiecePlan | null {
  const cuts = splitMarkdown(text, length);
  if (cuts.length === 1 || /\[\^[^\]\n]*\]:/.test(text)) return null;
  // Only a text with "]:" can define a link; each such cut is read once here.
  const cutDefinitions: Definition[][] = [];
  for (const cut of cuts) {
    const found: Definition[] = [];
    if (cut.includes(']:') && !definitionsIn(parse(cut), found)) return null;
    cutDefinitions.push(found);
  }
  const firstDefinitions = new Map<string, FoundDefinition>();
  cutDefinitions.forEach((definitions, cut) => {
    for (const definition of definitions) {
      if (!firstDefinitions.has(definition.identifier))
        firstDefinitions.set(definition.identifier, { definition, cut });
    }
  });
  const found = [...firstDefinitions.values()];
  if (found.some(({ definition }) => /[[\]\\]/.test(definition.label ?? ''))) return null;
  return { cuts, cutDefinitions, found };
}

/**
 * Some of a plan's cuts, from the cut numbered `offset` on (the others
 * are not needed where only some pieces are converted), and the number
 * of cuts in the whole plan.
 */
export interface PlanWindow extends PiecePlan {
  offset: number;
  total: number;
}

/** The whole plan as a window. */
export const wholeWindow = (plan: PiecePlan): PlanWindow => ({
  ...plan,
  offset: 0,
  total: plan.cuts.length,
});

/** One piece converted: the cuts it spans, the cuts it joined because a block ran on, its output. */
export interface ConvertedPiece<T> {
  from: number;
  to: number;
  /** Cuts undone (joined to the piece) before this piece, counting from where the conversion started. */
  undoneBefore: number;
  /** Cuts undone for this piece. */
  undone: number;
  output: T;
}

/**
 * The pieces converted from a run of cuts, in order, each starting where
 * the one before ended; `whole` where the piece after the last must be
 * converted whole (see `convertInPieces`), or needs cuts the window lacks.
 */
export interface ConvertedRun<T> {
  pieces: ConvertedPiece<T>[];
  whole: boolean;
}

/**
 * Converts the pieces that start at cut `from` and at every piece end
 * before cut `to`, the last one running past `to` where a block does; as
 * `convertInPieces` converts them when it has reached cut `from` with no
 * cut undone. Each output is made (and `convert` called) as its piece is
 * done. Stops at the first piece that asks for the whole text.
 */
export function convertCuts<T>(
  window: PlanWindow,
  from: number,
  to: number,
  parse: (text: string) => Root,
  convert: (tree: Root, text: string) => T,
): ConvertedRun<T> {
  const { offset, total, found } = window;
  const cut = (index: number) => window.cuts[index - offset];
  const pieces: ConvertedPiece<T>[] = [];
  let undone = 0;
  for (let next = from; next < to;) {
    const first = next;
    const undoneBefore = undone;
    let piece = cut(next++);
    for (;;) {
      const mentioned = bracketedLabels(piece);
      const borrowed = found.filter(
        ({ definition, cut }) =>
          (cut < first || cut >= next) && mentioned.has(definition.identifier),
      );
      const appended = borrowed.map(({ definition }) => `[${definition.label}]: #`);
      const source = appended.length ? `${piece}\n\n${appended.join('\n\n')}\n` : piece;
      const tree = parse(source);
      const kept = tree.children.filter(
        (child: RootContent) => (child.position?.start.offset ?? 0) < piece.length,
      );
      const closed = appended.length
        ? tree.children.length - kept.length === appended.length &&
          tree.children.slice(kept.length).every((child) => child.type === 'definition')
        : endsClosed(tree, piece);
      if (next < total && (!closed || !leavesHtmlClosed(tree))) {
        undone += 1;
        const joined = undone > maxUndoneCuts ? total : next + 1;
        if (joined > offset + window.cuts.length) return { pieces, whole: true };
        while (next < joined) piece += cut(next++);
        continue;
      }
      if (!closed && appended.length) return { pieces, whole: true };
      const own: Definition[] = [];
      for (const child of kept) definitionsIn(child, own);
      const expected = window.cutDefinitions.slice(first - offset, next - offset).flat();
      if (own.length !== expected.length || !own.every((d, i) => sameDefinition(d, expected[i])))
        return { pieces, whole: true };
      const before = borrowed.filter(({ cut }) => cut < first).map(({ definition }) => definition);
      const after = borrowed.filter(({ cut }) => cut >= next).map(({ definition }) => definition);
      tree.children = [...before, ...kept, ...after];
      pieces.push({
        from: first,
        to: next,
        undoneBefore,
        undone: undone - undoneBefore,
        output: convert(tree, source),
      });
      break;
    }
  }
  return { pieces, whole: false };
}

/**
 * Converts a long Markdown text piece by piece, so that what the
 * conversion holds at once follows the largest piece, not the text:
 * `parse` gives each piece's tree (top-level positions counting from the
 * piece's start), `convert` turns it into its output, and the outputs come
 * back in order. The pieces are those of `parseInPieces` (a cut after
 * which a block, or an HTML element, is still open is undone), and a piece
 * is converted with the link definitions it uses from other pieces in its
 * tree: those from before it first, those from after it last, so that the
 * first definition of a label wins as in the whole text. Answers null
 * where the text must be converted whole: where `planPieces` does; where
 * a piece read alone finds other definitions than it does among its
 * neighbours; or where the last piece ends inside a block that would take
 * in the definitions it borrows.
 */
export function convertInPieces<T>(
  text: string,
  parse: (text: string) => Root,
  convert: (tree: Root, text: string) => T,
  length = markdownChunkLength,
): T[] | null {
  const plan = planPieces(text, parse, length);
  if (!plan) return null;
  const run = convertCuts(wholeWindow(plan), 0, plan.cuts.length, parse, convert);
  return run.whole ? null : run.pieces.map((piece) => piece.output);
}

/**
 * The window of `plan` that `convertCuts` needs to convert from cut `from`
 * to cut `to`: a piece that starts before `to` joins at most
 * `maxUndoneCuts` cuts after it before it takes in the rest of the text.
 */
export function windowFor(plan: PiecePlan, from: number, to: number): PlanWindow {
  const end = Math.min(plan.cuts.length, to + maxUndoneCuts);
  return {
    cuts: plan.cuts.slice(from, end),
    cutDefinitions: plan.cutDefinitions.slice(from, end),
    found: plan.found,
    offset: from,
    total: plan.cuts.length,
  };
}
