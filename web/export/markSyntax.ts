// "==text==" as highlighted text, the syntax the editor's highlight command
// writes around a selection.
import type { Element, ElementContent, Root, Text } from 'hast';

/** Elements whose text is never marked: code, formulas and scripts keep their "==". */
const skippedElements = new Set(['code', 'pre', 'script', 'style']);

/** "==", then one or more characters none of which is "=" or a line break, then "==". */
const markPattern = /==([^=\n]+?)==/g;

/** The nodes a text becomes: text runs and `mark` elements in order; null without a match. */
export function splitMarks(value: string): ElementContent[] | null {
  const parts: ElementContent[] = [];
  let last = 0;
  for (const match of value.matchAll(markPattern)) {
    const start = match.index;
    if (start > last) parts.push({ type: 'text', value: value.slice(last, start) });
    const inner: Text = { type: 'text', value: match[1] };
    parts.push({ type: 'element', tagName: 'mark', properties: {}, children: [inner] });
    last = start + match[0].length;
  }
  if (parts.length === 0) return null;
  if (last < value.length) parts.push({ type: 'text', value: value.slice(last) });
  return parts;
}

function markChildren(parent: Root | Element): void {
  const children = parent.children as ElementContent[];
  for (let index = 0; index < children.length; index += 1) {
    const child = children[index];
    if (child.type === 'element') {
      if (!skippedElements.has(child.tagName)) markChildren(child);
    } else if (child.type === 'text' && child.value.includes('==')) {
      const parts = splitMarks(child.value);
      if (parts) {
        children.splice(index, 1, ...parts);
        index += parts.length - 1;
      }
    }
  }
}

/**
 * Turns "==text==" in text runs into `mark` elements, everywhere except
 * inside code, pre, script and style. A pair can only lie inside one text
 * run, so "==" separated by other markup is not joined.
 */
export function markSyntaxPlugin() {
  return (tree: Root): void => markChildren(tree);
}
