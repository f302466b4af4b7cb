// How a table cell looks: its display form (inline Markdown and the allowed
// inline HTML drawn, everything else as escaped text, links only when their
// URL passes the link policy) and its editing form (the stored text with
// its "<br>"s as line breaks), and reading a cell's text back.
import { editableText, type DomPoint } from '../blocks';
import { rebuildHtml } from '../htmlElements';
import { inlineHtmlTags, sanitizeUrl } from '../../base/markdown';
import { readCellAlign, type TableAlign } from './tableData';

// The preview's HTML tag pattern: a tag name followed by attributes on one line.
const tagPattern = /<(\/?)([a-z][a-z0-9-]*)(?=[\s/>])(?:[^"'<>\r\n]|"[^"\r\n]*"|'[^'\r\n]*')*>/gi;
const codeSpan = /`[^`]+`/g;
const placeholderPattern = /\u0000(\d+)\u0000/g;
const unsafeScheme = /^\s*(javascript|data|vbscript):/i;

function escapeHtml(text: string): string {
  return text
    .replace(/&/g, '&amp;')
    .replace(/</g, '&lt;')
    .replace(/>/g, '&gt;')
    .replace(/"/g, '&quot;');
}

function unescapeHtml(text: string): string {
  return text
    .replace(/&quot;/g, '"')
    .replace(/&gt;/g, '>')
    .replace(/&lt;/g, '<')
    .replace(/&amp;/g, '&');
}

/** The kept form of one tag, or null when it stays text. */
function keptTag(
  tag: string,
  closing: boolean,
  name: string,
  documentPath: string | null,
): string | null {
  const lower = name.toLowerCase();
  if (!inlineHtmlTags.includes(lower)) return null;
  if (closing) return lower === 'br' || lower === 'img' ? null : `</${lower}>`;
  const element = rebuildHtml(tag, documentPath).firstElementChild;
  if (!element || element.localName !== lower) return null;
  if (lower === 'br' || lower === 'img') return element.outerHTML;
  const html = element.outerHTML;
  const close = `</${lower}>`;
  return html.endsWith(close) ? html.slice(0, -close.length) : html;
}

/** The inline Markdown of a piece without code spans, as HTML (tags kept behind placeholders). */
function inlineHtml(piece: string, documentPath: string | null): string {
  const kept: string[] = [];
  const text = piece.replace(/\u0000/g, '\ufffd');
  let withHolders = '';
  let last = 0;
  for (const match of text.matchAll(tagPattern)) {
    const at = match.index ?? 0;
    if (at > 0 && text[at - 1] === '\\') continue;
    const html = keptTag(match[0], match[1] === '/', match[2], documentPath);
    if (html === null) continue;
    withHolders += escapeHtml(text.slice(last, at)) + `\u0000${kept.length}\u0000`;
    kept.push(html);
    last = at + match[0].length;
  }
  withHolders += escapeHtml(text.slice(last));
  let html = withHolders.replace(/\n/g, '<br>');
  html = html.replace(/\[([^\]]*)\]\(([^\s)]+)\)/g, (_all, label: string, url: string) => {
    if (url.includes('\u0000')) return label;
    const raw = unescapeHtml(url);
    if (unsafeScheme.test(raw)) return label;
    const clean = sanitizeUrl(raw, 'link');
    if (clean === undefined) return label;
    return `<a class="md-table-link" data-href="${escapeHtml(clean)}">${label}</a>`;
  });
  html = html
    .replace(/\*\*([^*]+?)\*\*/g, '<strong>$1</strong>')
    .replace(/__([^_]+?)__/g, '<strong>$1</strong>')
    .replace(/(^|[^*])\*([^*]+?)\*/g, '$1<em>$2</em>')
    .replace(/(^|[^_\w])_([^_]+?)_/g, '$1<em>$2</em>')
    .replace(/~~([^~]+?)~~/g, '<del>$1</del>')
    .replace(/==([^=]+?)==/g, '<mark>$1</mark>');
  return html.replace(placeholderPattern, (_all, index: string) => kept[Number(index)] ?? '');
}

/** The display HTML of a cell's content (its stored text without the alignment marker). */
export function cellDisplayHtml(content: string, documentPath: string | null): string {
  let html = '';
  let last = 0;
  for (const match of content.matchAll(codeSpan)) {
    const at = match.index ?? 0;
    html += inlineHtml(content.slice(last, at), documentPath);
    html += `<code>${escapeHtml(match[0].slice(1, -1))}</code>`;
    last = at + match[0].length;
  }
  return html + inlineHtml(content.slice(last), documentPath);
}

/** The editing text of stored cell text: "<br>" (any case, optional "/") outside code spans as "\n". */
export function editingText(stored: string): string {
  let out = '';
  let last = 0;
  const lineBreaks = (text: string) => text.replace(/<br\s*\/?>/gi, '\n');
  for (const match of stored.matchAll(codeSpan)) {
    const at = match.index ?? 0;
    out += lineBreaks(stored.slice(last, at)) + match[0];
    last = at + match[0].length;
  }
  return out + lineBreaks(stored.slice(last));
}

/** Shows editing text in a cell: text and line breaks, then the caret helper line break. */
export function showEditingText(cell: HTMLElement, text: string): void {
  const doc = cell.ownerDocument;
  const nodes: Node[] = [];
  text.split('\n').forEach((part, index) => {
    if (index > 0) nodes.push(doc.createElement('br'));
    if (part !== '') nodes.push(doc.createTextNode(part));
  });
  const caret = doc.createElement('br');
  caret.setAttribute('data-table-caret', '');
  nodes.push(caret);
  cell.replaceChildren(...nodes);
}

/**
 * A cell's editing text: text nodes (no-break spaces as blanks), line
 * breaks as "\n" (not the caret helper), a div or paragraph the browser
 * made starting a new line. With `stopAt`, only the text before that point.
 */
export function cellText(root: Node, stopAt?: DomPoint): string {
  return editableText(root, {
    stopAt,
    helperBreak: (br) => br.hasAttribute('data-table-caret'),
    noBreakSpaceAsBlank: true,
  });
}

/** Plain text of a cell in display form: line breaks as "\n", no-break spaces as blanks. */
export function displayedCellText(cell: HTMLElement): string {
  const copy = cell.cloneNode(true) as HTMLElement;
  for (const br of Array.from(copy.querySelectorAll('br'))) {
    br.replaceWith(br.hasAttribute('data-table-caret') ? '' : '\n');
  }
  return (copy.textContent ?? '').replace(/\u00a0/g, ' ');
}

/** Shows a cell's stored text in display form, with its own or its column's alignment. */
export function showCell(
  cell: HTMLElement,
  stored: string,
  columnAlign: TableAlign,
  path: string | null,
): void {
  const { align, content } = readCellAlign(stored);
  cell.dataset.raw = content;
  if (align) cell.dataset.cellAlign = align;
  else delete cell.dataset.cellAlign;
  cell.style.textAlign = align ?? columnAlign;
  cell.dataset.editing = '';
  cell.innerHTML = cellDisplayHtml(content, path);
}
