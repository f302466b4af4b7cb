// GFM's literal autolinks ("www.example.com", "https://…", "a@b.org" in
// plain text) are found in two steps: the parser's syntax, and a pass over
// every text node of the tree afterwards that looks for the ones the syntax
// leaves (remark-gfm's from-Markdown transform). That pass walks the whole
// tree twice, one regular expression each time, at about a tenth of the
// parse. Here it runs only over the top-level blocks where a text holds
// what either expression needs ("@", "http://", "https://" or "www.", in
// any letter case): it changes nothing elsewhere, and what it finds in one
// block does not depend on any other, so the tree it gives is the same.
import type { Nodes, Root } from 'mdast';
import type { Processor } from 'unified';

type Transform = (tree: Root) => Root | undefined | void;
interface FromMarkdownExtension {
  enter?: Record<string, unknown>;
  transforms?: Transform[];
}
type Extensions = (FromMarkdownExtension | Extensions)[];

/** What a text holds wherever either pattern of the pass can match. */
const mayHoldAutolink = /@|https?:\/\/|www\./i;

function holdsCandidate(node: Nodes): boolean {
  if (node.type === 'text') return mayHoldAutolink.test(node.value);
  return 'children' in node && node.children.some(holdsCandidate);
}

function lighter(
  extension: FromMarkdownExtension | Extensions,
): FromMarkdownExtension | Extensions {
  if (Array.isArray(extension)) return extension.map(lighter);
  // The literal-autolink extension, known by its tokens.
  if (!extension.transforms || !extension.enter || !('literalAutolink' in extension.enter))
    return extension;
  return {
    ...extension,
    transforms: extension.transforms.map((transform): Transform => (tree) => {
      for (const block of tree.children) {
        // A root of its own: the pass changes the block's descendants in place.
        if (holdsCandidate(block)) transform({ type: 'root', children: [block] });
      }
    }),
  };
}

/**
 * Runs the literal-autolink pass of remark-gfm only over the top-level
 * blocks with a text it can change. Use after remark-gfm.
 */
export function lighterAutolinkLiterals(this: Processor): void {
  const data = this.data() as { fromMarkdownExtensions?: Extensions };
  if (data.fromMarkdownExtensions)
    data.fromMarkdownExtensions = data.fromMarkdownExtensions.map(lighter) as Extensions;
}
