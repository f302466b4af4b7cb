// A widget's source area: an element holding a block's Markdown as plain
// text, edited in place. Reading its text (see editableText.ts), the caret
// as an offset of that text, and inserting text at the caret.
import { editableText, type DomPoint } from './editableText';

/** Makes `element` an editable plain-text source area. */
export function makeSourceArea(element: HTMLElement, text: string): void {
  try {
    element.contentEditable = 'plaintext-only';
  } catch {
    element.contentEditable = 'true';
  }
  if (element.contentEditable !== 'plaintext-only') element.contentEditable = 'true';
  element.spellcheck = false;
  element.dataset.blockSource = '1';
  element.textContent = text;
}

/**
 * The line break that ends a source with nothing after it, if any. The
 * browser keeps such a break in an emptied editable element, and puts one
 * after a line break typed at the end, so that the last line has a height:
 * it draws no line of its own, and stands for no line feed.
 */
function placeholderBreak(root: Node): Node | null {
  const walker = (root.ownerDocument ?? document).createTreeWalker(
    root,
    NodeFilter.SHOW_ELEMENT | NodeFilter.SHOW_TEXT,
  );
  let last: Node | null = null;
  for (let node = walker.lastChild(); node; node = walker.lastChild()) last = node;
  if (!last) return null;
  walker.currentNode = last;
  for (let node: Node | null = last; node && node !== root; node = walker.previousNode()) {
    if (node.nodeType === Node.TEXT_NODE) {
      if ((node.nodeValue ?? '') !== '') return null;
    } else if ((node as Element).tagName === 'BR') {
      return (node as Element).hasAttribute('data-code-end') ? null : node;
    }
  }
  return null;
}

/**
 * The text of a source area: text nodes as they are, a line break as "\n"
 * (except the caret helper marked "data-code-end" and the browser's break
 * that ends the source, see `placeholderBreak`), and a div or paragraph
 * starting a new line when the text so far does not end in one. With
 * `stopAt` (a node and offset), the walk returns the text before that point.
 * An emptied source therefore reads as "", whatever the browser left in it.
 */
export function sourceText(root: Node, stopAt?: DomPoint): string {
  const placeholder = placeholderBreak(root);
  return editableText(root, {
    stopAt,
    helperBreak: (br) => br.hasAttribute('data-code-end') || br === placeholder,
  });
}

/** The caret's offset in a source area's text, or null when the selection is elsewhere. */
export function caretOffset(source: HTMLElement): number | null {
  const selection = source.ownerDocument.getSelection();
  if (!selection || selection.rangeCount === 0) return null;
  const range = selection.getRangeAt(0);
  if (!source.contains(range.endContainer)) return null;
  return sourceText(source, { node: range.endContainer, offset: range.endOffset }).length;
}

/**
 * The DOM point at `offset` of a source area's text (clamped). An offset
 * right after a line feed is put at the start of the next text, not at the
 * end of the text holding the feed: where each line is an element of its
 * own (code), what is typed there belongs to the next line's element.
 */
export function pointAtOffset(source: HTMLElement, offset: number): DomPoint {
  let remaining = Math.max(0, offset);
  const walker = source.ownerDocument.createTreeWalker(source, NodeFilter.SHOW_TEXT);
  let last: Text | null = null;
  for (let node = walker.nextNode() as Text | null; node; node = walker.nextNode() as Text | null) {
    last = node;
    const length = node.length;
    if (remaining < length || (remaining === length && !node.data.endsWith('\n')))
      return { node, offset: remaining };
    remaining -= length;
  }
  // After a final line feed, the caret stands before the code's end break:
  // a place after the feed inside a line element is no place of its own to
  // the browser, which would type before the feed.
  const end = last?.data.endsWith('\n') ? source.querySelector(':scope > br[data-code-end]') : null;
  if (end) return { node: source, offset: Array.prototype.indexOf.call(source.childNodes, end) };
  return last ? { node: last, offset: last.length } : { node: source, offset: 0 };
}

/** Puts the caret at `offset` of a source area's text (clamped). */
export function setCaretOffset(source: HTMLElement, offset: number): void {
  const selection = source.ownerDocument.getSelection();
  if (!selection) return;
  const point = pointAtOffset(source, offset);
  const range = source.ownerDocument.createRange();
  range.setStart(point.node, point.offset);
  range.collapse(true);
  selection.removeAllRanges();
  selection.addRange(range);
}

/** Inserts text at the caret of a source area (or appends it when the selection is elsewhere). */
export function insertIntoSource(source: HTMLElement, inserted: string): void {
  const text = sourceText(source);
  const selection = source.ownerDocument.getSelection();
  let start = text.length;
  let end = text.length;
  if (selection && selection.rangeCount > 0) {
    const range = selection.getRangeAt(0);
    if (source.contains(range.startContainer) && source.contains(range.endContainer)) {
      start = sourceText(source, { node: range.startContainer, offset: range.startOffset }).length;
      end = sourceText(source, { node: range.endContainer, offset: range.endOffset }).length;
    }
  }
  source.textContent = text.slice(0, start) + inserted + text.slice(end);
  setCaretOffset(source, start + inserted.length);
}

/** True when the selection in `source`'s document is a caret (or there is none). */
export function collapsed(source: HTMLElement): boolean {
  const selection = source.ownerDocument.getSelection();
  return !selection || selection.isCollapsed;
}

/** Selects the whole text of `element`. */
export function selectAllOf(element: HTMLElement): void {
  const selection = element.ownerDocument.getSelection();
  if (!selection) return;
  const range = element.ownerDocument.createRange();
  range.selectNodeContents(element);
  selection.removeAllRanges();
  selection.addRange(range);
}
