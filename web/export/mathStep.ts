// Formulas of the export typeset by KaTeX. Each distinct formula is typeset
// once per conversion and its markup placed as it is: KaTeX gives HTML
// text, and reading that back into a tree (what the KaTeX plug-in of rehype
// does) cost more than typesetting it, held dozens of nodes per formula
// until the page was written, and found each formula's place by a search of
// its parent's children (a time that grew with the square of a long
// document's formula count).
import type { Element, ElementContent, Root, RootContent } from 'hast';
import { toText } from 'hast-util-to-text';
import katex from 'katex';
import { escapeHtml } from './entities';
import { inOnePiece } from './onePiece';

const errorColor = '#cc0000';

function classesOf(element: Element): readonly unknown[] {
  const names = element.properties.className;
  return Array.isArray(names) ? names : [];
}

/**
 * The markup of one formula: KaTeX's, untrusted commands refused; a formula
 * KaTeX rejects in KaTeX's error form (its source in red, the parse error as
 * title), and where even that fails a span of the same look.
 */
export function typesetFormula(tex: string, displayMode: boolean): string {
  try {
    return katex.renderToString(tex, { displayMode, throwOnError: true });
  } catch (error) {
    try {
      return katex.renderToString(tex, {
        displayMode,
        strict: 'ignore',
        throwOnError: false,
      });
    } catch {
      return `<span class="katex-error" style="color:${errorColor}" title="${escapeHtml(String(error))}">${escapeHtml(tex)}</span>`;
    }
  }
}

/** What a child of the tree is as a formula: its source and mode, or null when it is none. */
function formulaOf(node: RootContent): { tex: string; displayMode: boolean } | null {
  if (node.type !== 'element') return null;
  // A "math" code block, "$$" block or display paragraph: the whole `pre`.
  if (node.tagName === 'pre') {
    const code = node.children.find(
      (child): child is Element =>
        child.type === 'element' &&
        child.tagName === 'code' &&
        classesOf(child).includes('language-math'),
    );
    return code ? { tex: toText(node, { whitespace: 'pre' }), displayMode: true } : null;
  }
  const classes = classesOf(node);
  const isMath =
    classes.includes('language-math') ||
    classes.includes('math-display') ||
    classes.includes('math-inline');
  if (!isMath) return null;
  return {
    tex: toText(node, { whitespace: 'pre' }),
    displayMode: classes.includes('math-display'),
  };
}

/**
 * Replaces every formula of `tree` by KaTeX's markup as raw HTML (to be
 * written unchanged): a `pre` holding a `code` of the class
 * "language-math" in display mode, any other element with "language-math",
 * "math-display" or "math-inline" inline unless it has "math-display".
 * Runs after the sanitiser, so its markup is never filtered; the page is
 * serialised with raw HTML allowed, which only this step adds.
 */
export function typesetMath(tree: Root): void {
  const typeset = new Map<string, string>();
  const visit = (parent: { children: RootContent[] }): void => {
    const children = parent.children;
    for (let index = 0; index < children.length; index += 1) {
      const child = children[index];
      const formula = formulaOf(child);
      if (formula) {
        const key = `${formula.displayMode ? 'd' : 'i'}${formula.tex}`;
        let html = typeset.get(key);
        if (html === undefined) {
          html = inOnePiece(typesetFormula(formula.tex, formula.displayMode));
          typeset.set(key, html);
        }
        children[index] = { type: 'raw', value: html };
      } else if (child.type === 'element') {
        visit(child as { children: ElementContent[] } as { children: RootContent[] });
      }
    }
  };
  visit(tree);
}

/** The math step as a plug-in for a processor. */
export function typesetMathPlugin() {
  return (tree: Root): void => typesetMath(tree);
}
