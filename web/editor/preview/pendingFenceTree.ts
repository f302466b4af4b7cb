// The syntax tree the live preview reads while opening fences are pending.
//
// An opening fence being typed has no closing fence yet, so the editor's own
// tree reads everything below it as code. The preview instead reads a tree
// of the text with each pending fence line blanked out (replaced by as many
// spaces, so positions stay the same). That tree is not a parse of a copy
// of the document: the editor's parser reads the document through an input
// that blanks the lines on the fly, reuses every chunk of the editor's tree
// above the first pending fence, and stops once it has passed the position
// asked for. In a large document only the chunk holding the fence and the
// text up to that position are parsed again.
import { language, syntaxTree } from '@codemirror/language';
import type { EditorState, Text } from '@codemirror/state';
import { TreeFragment, type Input, type Tree } from '@lezer/common';

interface Blank {
  from: number;
  to: number;
}

/** Reads a document with some ranges replaced by spaces, without copying it. */
class BlankedInput implements Input {
  readonly lineChunks = false;
  readonly length: number;

  constructor(
    private readonly doc: Text,
    private readonly blanks: readonly Blank[],
  ) {
    this.length = doc.length;
  }

  chunk(from: number): string {
    return this.read(from, Math.min(this.length, from + 4096));
  }

  read(from: number, to: number): string {
    let text = this.doc.sliceString(from, to);
    for (const blank of this.blanks) {
      const a = Math.max(blank.from, from);
      const b = Math.min(blank.to, to);
      if (a < b) text = text.slice(0, a - from) + ' '.repeat(b - a) + text.slice(b - from);
    }
    return text;
  }
}

/** Trees already built, per state: each holds the syntax up to `upTo`. */
const built = new WeakMap<EditorState, { pending: readonly number[]; upTo: number; tree: Tree }>();

/**
 * The syntax tree of `state` with the lines of the `pending` fences blanked
 * out, holding the syntax at least up to `upTo` (it may stop soon after). The
 * editor's tree when nothing is pending, no language is set, or a pending
 * position no longer starts a line. Positions are those of the document.
 */
export function treeWithoutPendingFences(
  state: EditorState,
  pending: readonly number[],
  upTo: number,
): Tree {
  const tree = syntaxTree(state);
  const parser = state.facet(language)?.parser;
  if (pending.length === 0 || !parser) return tree;
  const { doc } = state;
  const cached = built.get(state);
  if (cached && cached.pending === pending && cached.upTo >= upTo) return cached.tree;

  const blanks: Blank[] = [];
  for (const pos of [...pending].sort((a, b) => a - b)) {
    if (pos > doc.length) continue;
    const line = doc.lineAt(pos);
    if (line.from === pos && line.to > pos) blanks.push({ from: pos, to: line.to });
  }
  if (blanks.length === 0) return tree;

  // The editor's tree holds everything above the first blanked line as it
  // stays: the parse reuses it there and starts afresh at the chunk holding it.
  const fragments = TreeFragment.applyChanges(
    TreeFragment.addTree(tree),
    blanks.map((blank) => ({ fromA: blank.from, toA: blank.to, fromB: blank.from, toB: blank.to })),
  );
  const stop = Math.min(doc.length, Math.max(upTo, blanks[blanks.length - 1].to));
  const parse = parser.startParse(new BlankedInput(doc, blanks), fragments, [
    { from: 0, to: doc.length },
  ]);
  parse.stopAt(stop);
  let result: Tree | null = null;
  while (!result) result = parse.advance();
  built.set(state, { pending, upTo: stop, tree: result });
  return result;
}
