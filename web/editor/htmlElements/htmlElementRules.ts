// The HTML element rules: raw HTML of a document reaches the page only as
// these rules rebuild it. The text is parsed into a detached template (no
// script runs, no image loads there); a fresh fragment then receives text
// nodes and new elements of the allowed names carrying only the allowed
// attributes. Everything else is dropped or unwrapped.
import {
  blockHtmlTags,
  htmlSizePattern,
  inlineHtmlTags,
  sanitizeUrl,
  strippedHtmlTags,
} from '../../base/markdown';
import { assetUrl, resolveImageSource } from '../host';

const xhtml = 'http://www.w3.org/1999/xhtml';
const kept = new Set([...inlineHtmlTags, ...blockHtmlTags]);
const stripped = new Set(strippedHtmlTags);
const alignments = new Set(['left', 'center', 'right']);

/** The source an HTML image may load from, or undefined. */
function imageSource(src: string, documentPath: string | null): string | undefined {
  const clean = sanitizeUrl(src, 'image');
  if (clean === undefined) return undefined;
  if (/^https?:\/\//i.test(clean)) return clean;
  if (!documentPath) return undefined;
  const resolved = resolveImageSource(documentPath, clean);
  if (/^[a-z][a-z0-9+.-]*:/i.test(resolved) && !/^[A-Za-z]:[\\/]/.test(resolved)) return undefined;
  return assetUrl(resolved) ?? undefined;
}

function copyAttributes(source: Element, target: HTMLElement, documentPath: string | null): void {
  const name = target.localName;
  const title = source.getAttribute('title');
  if (title !== null) target.setAttribute('title', title);
  const size = (attribute: string) => {
    const value = source.getAttribute(attribute);
    if (value !== null && htmlSizePattern.test(value)) target.setAttribute(attribute, value);
  };
  switch (name) {
    case 'a': {
      const href = source.getAttribute('href');
      const clean = href === null ? undefined : sanitizeUrl(href, 'link');
      if (clean !== undefined) {
        target.className = 'cm-md-link';
        target.setAttribute('data-html-href', clean);
        target.setAttribute('role', 'link');
        target.tabIndex = 0;
      }
      break;
    }
    case 'img': {
      const alt = source.getAttribute('alt');
      if (alt !== null) target.setAttribute('alt', alt);
      size('width');
      size('height');
      target.setAttribute('loading', 'lazy');
      target.setAttribute('draggable', 'false');
      const src = source.getAttribute('src');
      const clean = src === null ? undefined : imageSource(src, documentPath);
      if (clean !== undefined) target.setAttribute('src', clean);
      break;
    }
    case 'details':
      if (source.hasAttribute('open')) target.setAttribute('open', '');
      break;
    case 'ol': {
      const start = source.getAttribute('start');
      if (start !== null && /^-?\d+$/.test(start)) target.setAttribute('start', start);
      break;
    }
    case 'td':
    case 'th': {
      size('colspan');
      size('rowspan');
      const align = source.getAttribute('align')?.toLowerCase();
      if (align && alignments.has(align)) target.setAttribute('align', align);
      break;
    }
  }
}

function copyChildren(from: Node, into: Node, documentPath: string | null): void {
  for (const child of Array.from(from.childNodes)) copyNode(child, into, documentPath);
}

function copyNode(node: Node, into: Node, documentPath: string | null): void {
  const doc = into.ownerDocument ?? document;
  if (node.nodeType === Node.TEXT_NODE) {
    into.appendChild(doc.createTextNode(node.nodeValue ?? ''));
    return;
  }
  if (node.nodeType !== Node.ELEMENT_NODE) return;
  const element = node as Element;
  if (element.namespaceURI !== xhtml) return;
  const name = element.localName;
  if (stripped.has(name)) return;
  if (!kept.has(name)) {
    // <template> content lives in a fragment of its own; unwrapping reads it from there.
    copyChildren(element, into, documentPath);
    return;
  }
  const copy = doc.createElement(name);
  copyAttributes(element, copy, documentPath);
  copyChildren(element, copy, documentPath);
  into.appendChild(copy);
}

/** Parses `html` in a detached template and rebuilds what the rules allow as a fresh fragment. */
export function rebuildHtml(html: string, documentPath: string | null): DocumentFragment {
  const template = document.createElement('template');
  template.innerHTML = html;
  const fragment = document.createDocumentFragment();
  copyChildren(template.content, fragment, documentPath);
  return fragment;
}
