// In-page links of an export reach their targets. The sanitiser gives every
// id the prefix "user-content-" (so that ids from a document cannot clash
// with the page's own); links to a fragment get the same prefix here, once.
import type { Element, Root, RootContent } from 'hast';

export const idPrefix = 'user-content-';

/** The href of a fragment link with the id prefix; other values unchanged. */
export function prefixFragment(href: string): string {
  if (!href.startsWith('#') || href.length === 1 || href.startsWith(`#${idPrefix}`)) return href;
  return `#${idPrefix}${href.slice(1)}`;
}

function visit(nodes: RootContent[]): void {
  for (const node of nodes) {
    if (node.type !== 'element') continue;
    const element = node as Element;
    const href = element.properties.href;
    if (element.tagName === 'a' && typeof href === 'string') {
      element.properties.href = prefixFragment(href);
    }
    visit(element.children);
  }
}

/**
 * Gives fragment links ("#name") the prefix the sanitiser gave the ids,
 * unless they carry it already; footnote references and back links among
 * them.
 */
export function fragmentLinksPlugin() {
  return (tree: Root): void => visit(tree.children);
}
