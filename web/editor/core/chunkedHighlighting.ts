// Syntax highlighting that finds the visible text's nodes by position.
//
// The library's highlighter walks the tree from the document's first block
// to the visible ones, sibling by sibling. The chunked parser's pieces and
// groups are anonymous nodes, which such a walk looks through, so in a large
// document every rebuild (each frame of a scroll, as the parse advances)
// stepped over every block above the screen: milliseconds at the end of
// a 5 MB document, per frame. This highlighter descends the chunked tree's
// groups by their positions and highlights only the pieces in view, each on
// its own; any other tree is highlighted as the library does.
import { syntaxTree } from '@codemirror/language';
import { Prec, RangeSetBuilder, type Extension } from '@codemirror/state';
import {
  Decoration,
  EditorView,
  ViewPlugin,
  type DecorationSet,
  type ViewUpdate,
} from '@codemirror/view';
import { highlightTree, type Highlighter } from '@lezer/highlight';
import { Tree } from '@lezer/common';
import { chunkedPieceKind, isChunkedTree } from './chunkedParser';

type PutStyle = (from: number, to: number, classes: string) => void;

/**
 * Highlights `from`–`to` of `tree`. In a chunked tree only the chunks that
 * overlap the range are walked (skipped text has nothing to highlight);
 * styles come out in document order either way.
 */
export function highlightRange(
  tree: Tree,
  highlighter: Highlighter,
  from: number,
  to: number,
  put: PutStyle,
): void {
  if (!isChunkedTree(tree)) {
    highlightTree(tree, highlighter, put, from, to);
    return;
  }
  const visit = (node: Tree, offset: number) => {
    for (let i = 0; i < node.children.length; i += 1) {
      const child = node.children[i];
      const start = offset + node.positions[i];
      if (start >= to) return;
      if (start + child.length <= from || !(child instanceof Tree)) continue;
      const kind = chunkedPieceKind(child);
      if (kind === 'chunk') {
        highlightTree(
          child,
          highlighter,
          (a, b, classes) => put(a + start, b + start, classes),
          Math.max(0, from - start),
          Math.min(child.length, to - start),
        );
      } else if (kind === null) {
        visit(child, start);
      }
    }
  };
  visit(tree, 0);
}

/** The editor's highlighting with `style` (its classes and its style module). */
export function chunkedSyntaxHighlighting(style: Highlighter & { module?: unknown }): Extension {
  // High precedence, as the library's highlighter: its marks wrap the others'.
  const plugin = Prec.high(
    ViewPlugin.fromClass(
      class {
        decorations: DecorationSet;
        private tree: Tree;
        private decoratedTo: number;
        private readonly marks = new Map<string, Decoration>();

        constructor(view: EditorView) {
          this.tree = syntaxTree(view.state);
          this.decorations = this.build(view);
          this.decoratedTo = view.viewport.to;
        }

        // As the library's highlighter: while the tree has not reached the
        // viewport's end, the decorations made so far are kept and mapped.
        update(update: ViewUpdate) {
          const tree = syntaxTree(update.state);
          const { viewport } = update.view;
          const decoratedTo = update.changes.mapPos(this.decoratedTo, 1);
          if (
            tree.length < viewport.to &&
            tree.type === this.tree.type &&
            decoratedTo >= viewport.to
          ) {
            this.decorations = this.decorations.map(update.changes);
            this.decoratedTo = decoratedTo;
          } else if (tree !== this.tree || update.viewportChanged) {
            this.tree = tree;
            this.decorations = this.build(update.view);
            this.decoratedTo = viewport.to;
          }
        }

        private build(view: EditorView): DecorationSet {
          if (!this.tree.length) return Decoration.none;
          const builder = new RangeSetBuilder<Decoration>();
          for (const { from, to } of view.visibleRanges) {
            highlightRange(this.tree, style, from, to, (a, b, classes) => {
              let mark = this.marks.get(classes);
              if (!mark) {
                mark = Decoration.mark({ class: classes });
                this.marks.set(classes, mark);
              }
              builder.add(a, b, mark);
            });
          }
          return builder.finish();
        }
      },
      { decorations: (value) => value.decorations },
    ),
  );
  const module = (style as { module?: Parameters<typeof EditorView.styleModule.of>[0] | null })
    .module;
  return module ? [plugin, EditorView.styleModule.of(module)] : [plugin];
}
