// The outline's headings as the editor sees its document: the headings of
// the top level read from the syntax tree where the document is parsed (its
// front matter is a node of its own there, so it is passed over), and from
// the shared block scanner where it is not yet (text skipped far above the
// viewport, the rest below the parsed part, or all of it while a small
// document's parse is incomplete).
//
// After an edit the outline is read again, and a large document has
// thousands of headings, but the chunked parser reuses every piece of the
// tree the edit did not touch (the same object, at a position moved by the
// edit). So the headings are kept per piece with the line it began on, and
// only a piece the parser made anew is read; the others give the same site
// objects again, or copies moved to the piece's new first line, so that the
// outline's list (`headingsFromSites`) sees at once which sites are unchanged.
import { syntaxTree } from '@codemirror/language';
import { StateField, type EditorState, type Text } from '@codemirror/state';
import { Tree, type SyntaxNode } from '@lezer/common';
import {
  atxHeadingContent,
  frontMatterEndIn,
  scanHeadingSites,
  type HeadingSite,
} from '../../base/markdown';
import { chunkedPieceKind, isChunkedTree, unparsedRanges } from './chunkedParser';
import { sameTextRange } from './sameTextRange';

const atxHeading = /^ATXHeading([1-6])$/;
const setextHeading = /^SetextHeading([12])$/;

/**
 * The heading a top-level node of the tree stands for, or null; `base` is
 * where the node's tree starts in the document.
 */
function headingOfNode(node: SyntaxNode, doc: Text, base = 0): HeadingSite | null {
  const from = base + node.from;
  const to = base + node.to;
  const atx = atxHeading.exec(node.name);
  if (atx) {
    const content = atxHeadingContent(doc.sliceString(from, to));
    if (!content) return null;
    return { level: Number(atx[1]), text: content.text, line: doc.lineAt(from).number };
  }
  const setext = setextHeading.exec(node.name);
  if (setext) {
    const underline = node.lastChild;
    const textEnd = underline?.name === 'HeaderMark' ? base + underline.from : to;
    const text = doc
      .sliceString(from, textEnd)
      .split('\n')
      .map((line) => line.trim())
      .filter((line) => line !== '')
      .join(' ');
    return { level: Number(setext[1]), text, line: doc.lineAt(from).number };
  }
  return null;
}

/** The headings of a piece of a chunked tree, as sites at the lines the piece began on last. */
interface PieceSites {
  firstLine: number;
  sites: readonly HeadingSite[];
}

const pieceSites = new WeakMap<Tree, PieceSites>();

/**
 * The headings of a piece of a chunked tree (`chunkedPieceKind`) at `from`:
 * a chunk's from its blocks, skipped text's from the scanner.
 */
function readPiece(
  scans: HeadingScans,
  piece: Tree,
  doc: Text,
  from: number,
): readonly HeadingSite[] {
  if (chunkedPieceKind(piece) === 'skipped')
    return scanRange(scans, doc, from, from + piece.length);
  const sites: HeadingSite[] = [];
  for (let node = piece.topNode.firstChild; node; node = node.nextSibling) {
    const heading = headingOfNode(node, doc, from);
    if (heading) sites.push(heading);
  }
  return sites;
}

/**
 * The headings of a chunked tree's pieces in document order, each piece read
 * once: a piece met again (the same object, anywhere) gives its kept
 * headings, the same site objects when it begins on the same line as last
 * time (so a reading of the outline sees at once what an edit left alone),
 * else moved to its new first line. The first piece is read every time:
 * whether its start is front matter depends on text further down.
 */
function chunkedTreeSites(scans: HeadingScans, doc: Text, tree: Tree): HeadingSite[] {
  const sites: HeadingSite[] = [];
  const visit = (node: Tree, start: number) => {
    node.children.forEach((child, index) => {
      if (!(child instanceof Tree)) return;
      const from = start + node.positions[index];
      if (chunkedPieceKind(child) === null) {
        visit(child, from);
        return;
      }
      const firstLine = doc.lineAt(from).number;
      let kept = from === 0 ? undefined : pieceSites.get(child);
      if (kept === undefined) {
        kept = { firstLine, sites: readPiece(scans, child, doc, from) };
        if (from !== 0) pieceSites.set(child, kept);
      } else if (kept.firstLine !== firstLine) {
        kept = { firstLine, sites: shifted(kept.sites, firstLine - kept.firstLine) };
        pieceSites.set(child, kept);
      }
      for (const site of kept.sites) sites.push(site);
    });
  };
  visit(tree, 0);
  return sites;
}

/** Lines the scanner read (in which document version, where), and the headings it found there. */
interface ScannedLines {
  doc: Text;
  from: number;
  to: number;
  firstLine: number;
  sites: readonly HeadingSite[];
}

/** A finished reading of a whole text's headings that answers for the text from a line on (`HeadingReading`). */
export interface SitesFromLine {
  /** `scanHeadingSites` of the text's lines from `line` (1-based) on, or null where it cannot tell. */
  sitesFrom(line: number): HeadingSite[] | null;
}

const recentScanLimit = 4;

/** `sites` with every line number moved by `shift`. */
function shifted(sites: readonly HeadingSite[], shift: number): readonly HeadingSite[] {
  return shift === 0 ? sites : sites.map((site) => ({ ...site, line: site.line + shift }));
}

/**
 * What one editor remembers of its heading scans, so that the text outside
 * its parsed part is not scanned again on every outline update. Each
 * editor has its own (`headingScansField`): another editor's scans would
 * push these out, or take the reading kept for this one.
 */
export class HeadingScans {
  // The last few scans. In a large document most of the text lies outside
  // the parsed part and is scanned on every outline update; an edit
  // elsewhere only moves it, so the same lines give the same headings,
  // moved by the difference in line numbers. Comparing the lines of two
  // versions is cheap (`sameTextRange`): they share the tree nodes of
  // everything the edit did not touch.
  private readonly recent: ScannedLines[] = [];

  // The outline's first reading of a large document (in slices, over its
  // string) covers the whole text. The editor's first reading after an
  // edit then needs the rest below the parsed part, and an edit above it
  // only moves that rest: the kept reading answers for it at its new
  // lines, instead of a scan of megabytes in one task. One reading is
  // kept, with the document version whose text it read.
  private kept: { doc: Text; reading: SitesFromLine } | null = null;

  /** Keeps `reading`, a finished reading of the headings of `doc`'s text, for `scanLines`. */
  keepReading(doc: Text, reading: SitesFromLine): void {
    this.kept = { doc, reading };
  }

  /**
   * `scanHeadingSites` of lines `firstLine` to `lastLine` (1-based, both
   * included), from a recent scan of the same lines where there is one, or
   * from the kept reading when the lines are the document's last.
   */
  scanLines(doc: Text, firstLine: number, lastLine: number): readonly HeadingSite[] {
    const from = doc.line(firstLine).from;
    const to = doc.line(lastLine).to;
    const index = this.recent.findIndex(
      (scan) =>
        scan.to - scan.from === to - from &&
        sameTextRange(scan.doc, scan.from, doc, from, to - from),
    );
    if (index !== -1) {
      const [scan] = this.recent.splice(index, 1);
      const sites = shifted(scan.sites, firstLine - scan.firstLine);
      // Kept against this version, so the next comparison starts from the nodes it shares.
      this.recent.unshift({ doc, from, to, firstLine, sites });
      return sites;
    }
    // The document's last lines (an empty last line, which holds no heading, may be left out).
    const tail = to + 1 >= doc.length;
    const sites =
      (tail ? this.tailFromKeptReading(doc, from, firstLine) : null) ??
      scanHeadingSites(doc.iterLines(firstLine, lastLine + 1), firstLine);
    this.recent.unshift({ doc, from, to, firstLine, sites });
    this.recent.length = Math.min(this.recent.length, recentScanLimit);
    return sites;
  }

  /**
   * The sites of `doc` from the line at `from` to its end as the kept
   * reading saw the same lines at the end of its text, or null: when the
   * lines differ from those there, or the reading cannot tell from that line.
   */
  private tailFromKeptReading(
    doc: Text,
    from: number,
    firstLine: number,
  ): readonly HeadingSite[] | null {
    if (!this.kept) return null;
    const { doc: read, reading } = this.kept;
    const length = doc.length - from;
    const readFrom = read.length - length;
    if (readFrom < 0) return null;
    const readLine = read.lineAt(readFrom);
    if (readLine.from !== readFrom || !sameTextRange(read, readFrom, doc, from, length))
      return null;
    const sites = reading.sitesFrom(readLine.number);
    if (!sites) return null;
    // From here on the recent scans hold these lines; the reading (and the
    // version it read) need not be kept any longer.
    this.kept = null;
    return shifted(sites, firstLine - readLine.number);
  }
}

/** Each editor's own heading scans, carried from one state of the editor to the next. */
export const headingScansField = StateField.define<HeadingScans>({
  create: () => new HeadingScans(),
  update: (scans) => scans,
});

/** The heading scans of the editor whose state this is (a state without the field gets fresh ones). */
function scansOf(state: EditorState): HeadingScans {
  return state.field(headingScansField, false) ?? new HeadingScans();
}

/** Keeps `reading`, a finished reading of the headings of `state`'s text, for that editor's scans. */
export function keepHeadingReading(state: EditorState, reading: SitesFromLine): void {
  state.field(headingScansField, false)?.keepReading(state.doc, reading);
}

/**
 * The headings the shared scanner finds from the line at `from` (a place
 * where blocks start afresh) to `to`, after the front matter when `from` is
 * the document's start.
 */
function scanRange(
  scans: HeadingScans,
  doc: Text,
  from: number,
  to: number,
): readonly HeadingSite[] {
  if (from === 0) from = frontMatterEndIn(doc.length, (start, end) => doc.sliceString(start, end));
  if (from >= to) return [];
  const firstLine = doc.lineAt(from).number;
  const lastLine = doc.lineAt(Math.max(from, to - 1)).number;
  return scans.scanLines(doc, firstLine, lastLine);
}

/**
 * The headings of the document's top level in document order, with their
 * text as written (see `HeadingSite`).
 */
export function editorHeadingSites(state: EditorState): readonly HeadingSite[] {
  return headingSitesOf(state.doc, syntaxTree(state), scansOf(state));
}

/**
 * `editorHeadingSites` of a document and the syntax tree the editor has for
 * it so far, with the scans of the editor that holds it.
 */
export function headingSitesOf(
  doc: Text,
  tree: Tree,
  scans = new HeadingScans(),
): readonly HeadingSite[] {
  // Where the tree's reading ends and the scanner can take over: a chunked
  // tree ends where a chunk could start; any other tree must be complete.
  const parsedEnd = isChunkedTree(tree) || tree.length >= doc.length ? tree.length : 0;
  if (parsedEnd === 0) return scanRange(scans, doc, 0, doc.length);
  if (isChunkedTree(tree)) {
    const sites = chunkedTreeSites(scans, doc, tree);
    if (parsedEnd < doc.length) {
      for (const site of scanRange(scans, doc, parsedEnd, doc.length)) sites.push(site);
    }
    return sites;
  }
  return wholeTreeSites(doc, tree, parsedEnd, scans);
}

/**
 * `headingSitesOf` read from every top-level node of the tree, with the
 * scanner for what it lacks: no piece kept from an earlier reading.
 */
export function wholeTreeSites(
  doc: Text,
  tree: Tree,
  parsedEnd = tree.length,
  scans = new HeadingScans(),
): HeadingSite[] {
  const sites: HeadingSite[] = [];
  for (let node = tree.topNode.firstChild; node; node = node.nextSibling) {
    const heading = headingOfNode(node, doc);
    if (heading) sites.push(heading);
  }
  const unparsed = unparsedRanges(tree);
  if (parsedEnd < doc.length) unparsed.push({ from: parsedEnd, to: doc.length });
  if (unparsed.length === 0) return sites;
  for (const range of unparsed) sites.push(...scanRange(scans, doc, range.from, range.to));
  return sites.sort((a, b) => a.line - b.line);
}
