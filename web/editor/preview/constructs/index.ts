// The constructs of the live preview, as a list: each is one file of this
// folder that names the syntax nodes it takes and decorates one of them (or
// scans the window's text for what the syntax tree does not know). A new
// construct is a new file and one line in `previewConstructs`. The pass
// (../previewPass.ts) finds a node's construct through `decoratorsByNode`,
// built once from the list, and runs the scans in the list's order after
// its walk.
import type { Construct, DecorateNode } from './construct';
import type { ConstructContext } from './context';
import { emphasis } from './emphasis';
import { entity } from './entity';
import { escape } from './escape';
import { fencedCode } from './fencedCode';
import { footnote } from './footnote';
import { formula } from './formula';
import { frontMatter } from './frontMatter';
import { hardBreak } from './hardBreak';
import { heading } from './heading';
import { highlight } from './highlight';
import { htmlBlock } from './htmlBlock';
import { image } from './image';
import { indentedCode } from './indentedCode';
import { inlineCode } from './inlineCode';
import { inlineHtml } from './inlineHtml';
import { link } from './link';
import { linkDefinition } from './linkDefinition';
import { list } from './list';
import { quote } from './quote';
import { rule } from './rule';
import { table } from './table';

export type { Construct, DecorateNode } from './construct';
export { ConstructContext } from './context';

/** Every construct; the scans run in this order (a later scan sees the blocks of an earlier one). */
export const previewConstructs: readonly Construct[] = [
  frontMatter,
  heading,
  list,
  quote,
  emphasis,
  inlineCode,
  fencedCode,
  indentedCode,
  formula,
  highlight,
  table,
  htmlBlock,
  inlineHtml,
  image,
  rule,
  entity,
  escape,
  hardBreak,
  link,
  linkDefinition,
  footnote,
];

/**
 * For each syntax node name, the function decorating it. A name taken by
 * two constructs is a fault of the list (one would silently never run), so
 * it fails at once.
 */
export function decoratorsOf(constructs: readonly Construct[]): ReadonlyMap<string, DecorateNode> {
  const byNode = new Map<string, DecorateNode>();
  for (const construct of constructs) {
    for (const name of construct.nodes) {
      if (byNode.has(name)) throw new Error(`preview: two constructs take the node ${name}`);
      if (!construct.decorate) throw new Error(`preview: no decorate for the node ${name}`);
      byNode.set(name, construct.decorate);
    }
  }
  return byNode;
}

export const decoratorsByNode = decoratorsOf(previewConstructs);

/** The constructs found by a scan of the text, in the list's order. */
export const previewScans: readonly ((context: ConstructContext) => void)[] =
  previewConstructs.flatMap((construct) => (construct.scan ? [construct.scan] : []));
