// Fenced code of the export highlighted with the editor's grammars (the
// page's one highlight.js instance). The highlighter's markup is placed as
// it is: building it as a tree node by node (what the highlight plug-in of
// rehype does) cost more than highlighting, and held a node per token
// until the page was written.
import type { Element, Root, RootContent } from 'hast';
import { toText } from 'hast-util-to-text';
import { hljs } from '../base/drawing/highlightRegistry';
import { inOnePiece } from './onePiece';

/** The block's language: after "language-" or "lang-" in its first such class; false for "no-highlight". */
function languageOf(code: Element): string | false | undefined {
  const names = code.properties.className;
  if (!Array.isArray(names)) return undefined;
  let language: string | undefined;
  for (const name of names.map(String)) {
    if (name === 'no-highlight' || name === 'nohighlight') return false;
    if (language === undefined && name.startsWith('lang-')) language = name.slice(5);
    if (language === undefined && name.startsWith('language-')) language = name.slice(9);
  }
  return language;
}

function highlightBlock(code: Element): void {
  const language = languageOf(code);
  if (!language) return;
  const names = code.properties.className as unknown[];
  if (!names.includes('hljs')) names.unshift('hljs');
  // A language without a grammar ("mermaid" among them) keeps its text.
  if (!hljs.getLanguage(language)) return;
  const { value } = hljs.highlight(toText(code, { whitespace: 'pre' }), {
    language,
    ignoreIllegals: true,
  });
  if (value !== '') code.children = [{ type: 'raw', value: inOnePiece(value) }];
}

function visit(nodes: RootContent[]): void {
  for (const node of nodes) {
    if (node.type !== 'element') continue;
    if (node.tagName === 'pre') {
      for (const child of node.children) {
        if (child.type === 'element' && child.tagName === 'code') highlightBlock(child);
      }
    } else {
      visit(node.children);
    }
  }
}

/**
 * Highlights every `code` directly inside a `pre` whose class names a
 * language: the class "hljs" first, then the highlighter's markup (classes
 * "hljs-…") as raw HTML in place of the text; a language without a grammar
 * keeps its text; no language, "no-highlight" or "nohighlight" leave the
 * block alone. Inline code is never highlighted. Runs after the sanitiser;
 * the page is serialised with raw HTML allowed, which only the export's own
 * steps add.
 */
export function highlightCodePlugin() {
  return (tree: Root): void => visit(tree.children);
}
