// The shape of one construct of the live preview (a heading, a list, a
// fenced code block, …): the syntax node names it decorates and how it
// decorates one of them, and for what the syntax tree does not know (a
// formula between dollar signs, a highlight), a scan of the window's text.
import type { SyntaxNodeRef } from '@lezer/common';
import type { ConstructContext } from './context';

/** Decorates one node; returns whether the walk goes on into the node's children. */
export type DecorateNode = (node: SyntaxNodeRef, context: ConstructContext) => boolean;

export interface Construct {
  /** The syntax node names it takes; none for a construct found by its scan only. */
  readonly nodes: readonly string[];
  /** Called for each node of those names the walk meets. */
  readonly decorate?: DecorateNode;
  /**
   * After the walk, finds the construct in the window's text (`windowText`
   * at `windowFrom`). Scans run in the order of the list; code and HTML
   * blocks the walk found are known by then (`scanSkips`).
   */
  readonly scan?: (context: ConstructContext) => void;
}
