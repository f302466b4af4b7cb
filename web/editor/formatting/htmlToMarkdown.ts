// Pasted HTML as Markdown: headings, emphasis, lists with checkboxes, code,
// links, images, quotes and tables become their Markdown forms; other
// elements give their content. Text is escaped only where it would
// otherwise read back as Markdown syntax, so plain prose stays as it is.
import { markdownDestination } from './destination';

const textNode = 3;
const elementNode = 1;

/**
 * Elements nested deeper than this give their text alone: pasted HTML can
 * nest thousands of levels, and converting each level costs stack.
 */
const maxDepth = 400;

/** Elements that start a line of their own (text right after them is at a line start). */
const blockElements = new Set([
  'address', 'article', 'aside', 'blockquote', 'body', 'br', 'dd', 'details', 'div', 'dl',
  'dt', 'figcaption', 'figure', 'footer', 'h1', 'h2', 'h3', 'h4', 'h5', 'h6', 'header', 'hr',
  'li', 'main', 'nav', 'ol', 'p', 'pre', 'section', 'summary', 'table', 'tbody', 'td', 'tfoot',
  'th', 'thead', 'tr', 'ul',
]); // prettier-ignore

const wrapping: Record<string, string> = {
  strong: '**',
  b: '**',
  em: '*',
  i: '*',
  del: '~~',
  s: '~~',
  mark: '==',
};

const keptTags = new Set(['u', 'sup', 'sub', 'kbd']);
const dropped = new Set(['input', 'script', 'style', 'template', 'head']);

function isElement(node: Node): node is Element {
  return node.nodeType === elementNode;
}

function tagOf(node: Node): string {
  return isElement(node) ? node.localName : '';
}

function isBlank(node: Node): boolean {
  return node.nodeType !== elementNode && (node.textContent ?? '').trim() === '';
}

/** Whether a text node begins a line of the output: nothing but blocks or line breaks before it. */
function startsLine(node: Node): boolean {
  for (let current: Node = node; ;) {
    let previous = current.previousSibling;
    while (previous && isBlank(previous)) previous = previous.previousSibling;
    if (previous) return blockElements.has(tagOf(previous));
    const parent = current.parentNode;
    if (!parent || !isElement(parent) || blockElements.has(parent.localName)) return true;
    current = parent;
  }
}

const asciiPunctuation = /[!-/:-@[-`{-~]/;
const wordCharacter = /[\p{L}\p{N}]/u;

/**
 * Escapes what would start emphasis, code, a link, HTML, math, "==", "~"
 * or "^", an entity reference or a backslash escape; at a line start also
 * what would make a heading, list item, quote, rule or setext underline.
 * An underscore inside a word stays, since it cannot start emphasis there.
 */
export function escapeMarkdownText(text: string, atLineStart = false): string {
  let escaped = text.replace(
    /\\|[*`[\]<$~^]|={2,}|&(?=#?[A-Za-z0-9]+;)|_/g,
    (match: string, offset: number) => {
      if (match === '\\') {
        const next = text[offset + 1];
        return next === undefined || asciiPunctuation.test(next) ? '\\\\' : match;
      }
      if (match === '_') {
        const inWord =
          wordCharacter.test(text[offset - 1] ?? '') && wordCharacter.test(text[offset + 1] ?? '');
        return inWord ? match : '\\_';
      }
      return match.replace(/./g, '\\$&');
    },
  );
  if (atLineStart) {
    const lead = /^ */.exec(escaped)![0].length;
    const rest = escaped.slice(lead);
    const head = escaped.slice(0, lead);
    let match: RegExpExecArray | null;
    if (/^(?:#{1,6}|[-+>])(?=\s|$)|^>|^-[\s-]*$|^=[\s=]*$/.test(rest)) {
      escaped = `${head}\\${rest}`;
    } else if ((match = /^\d{1,9}(?=[.)](?:\s|$))/.exec(rest))) {
      escaped = `${head}${match[0]}\\${rest.slice(match[0].length)}`;
    }
  }
  return escaped;
}

/** A code span of `text`: a backtick run longer than any inside, padded where the text needs it. */
export function inlineCode(text: string): string {
  if (text === '') return '';
  const longest = Math.max(0, ...(text.match(/`+/g) ?? []).map((run) => run.length));
  const fence = '`'.repeat(longest + 1);
  const pad = /^[`\s]|[`\s]$/.test(text) ? ' ' : '';
  return `${fence}${pad}${text}${pad}${fence}`;
}

function codeFence(element: Element): string {
  const code = Array.from(element.children).find((child) => child.localName === 'code');
  const language = /(?:^|\s)language-(\S+)/.exec(code?.getAttribute('class') ?? '')?.[1] ?? '';
  const text = (element.textContent ?? '').replace(/\n+$/, '');
  const longest = Math.max(0, ...(text.match(/`+/g) ?? []).map((run) => run.length));
  const fence = '`'.repeat(Math.max(3, longest + 1));
  return `${fence}${language}\n${text}\n${fence}\n\n`;
}

/** Markers around content, with the content's outer white space kept outside them. */
function wrap(content: string, open: string, close = open): string {
  const inner = content.trim();
  if (inner === '') return content;
  const before = content.slice(0, content.length - content.trimStart().length);
  const after = content.slice(content.trimEnd().length);
  return `${before}${open}${inner}${close}${after}`;
}

function escapeLabel(text: string): string {
  return text.replace(/[\\[\]]/g, '\\$&');
}

function listStart(element: Element): number {
  const start = Number.parseInt(element.getAttribute('start') ?? '', 10);
  return Number.isFinite(start) && start > 0 && start < 1e9 ? start : 1;
}

function isList(node: Node): boolean {
  return tagOf(node) === 'ul' || tagOf(node) === 'ol';
}

/** Blocks that begin a paragraph of their own, also after inline text. */
const paragraphBlocks = new Set([
  'p', 'div', 'h1', 'h2', 'h3', 'h4', 'h5', 'h6', 'pre', 'ul', 'ol', 'table', 'blockquote', 'hr',
]); // prettier-ignore

/**
 * The Markdown of a run of sibling nodes, joined once at the end. A block
 * after inline text on the same line starts after a blank line, so "a<hr>"
 * keeps its rule and "text<p>more</p>" makes two paragraphs. What has been
 * written is tracked by flags rather than read back from the text, which
 * grows to megabytes.
 */
class Siblings {
  private readonly parts: string[] = [];
  private hasText = false;
  private atLineStart = true;

  add(child: Node, converted: string): void {
    if (converted === '') return;
    if (this.hasText && !this.atLineStart && paragraphBlocks.has(tagOf(child))) {
      this.parts.push('\n\n');
    }
    this.parts.push(converted);
    if (!this.hasText && /\S/.test(converted)) this.hasText = true;
    this.atLineStart = converted.endsWith('\n');
  }

  toString(): string {
    return this.parts.join('');
  }
}

class Converter {
  /** An element's text alone, for elements nested too deep to convert. */
  flatText(element: Element): string {
    return escapeMarkdownText((element.textContent ?? '').replace(/\s+/g, ' '));
  }

  convertChildren(parent: Node, depth: number): string {
    const siblings = new Siblings();
    for (let child = parent.firstChild; child; child = child.nextSibling) {
      siblings.add(child, this.convert(child, depth));
    }
    return siblings.toString();
  }

  convert(node: Node, depth: number): string {
    if (node.nodeType === textNode) {
      const text = (node.textContent ?? '').replace(/\s+/g, ' ');
      return escapeMarkdownText(text, startsLine(node));
    }
    if (!isElement(node)) return '';
    const tag = node.localName;
    if (dropped.has(tag)) return '';
    if (depth > maxDepth) return this.flatText(node);
    const children = () => this.convertChildren(node, depth + 1);
    if (tag in wrapping) return wrap(children(), wrapping[tag]);
    if (keptTags.has(tag)) return `<${tag}>${children()}</${tag}>`;
    switch (tag) {
      case 'br':
        return '\n';
      case 'p':
      case 'div':
        return `${children()}\n\n`;
      case 'h1':
      case 'h2':
      case 'h3':
      case 'h4':
      case 'h5':
      case 'h6': {
        // A heading is one line; an empty one would be a lone "#".
        const text = children()
          .replace(/\s*\n\s*/g, ' ')
          .trim();
        return text === '' ? '' : `${'#'.repeat(Number(tag[1]))} ${text}\n\n`;
      }
      case 'code':
        return node.closest('pre') ? (node.textContent ?? '') : inlineCode(node.textContent ?? '');
      case 'pre':
        return codeFence(node);
      case 'a': {
        const href = node.getAttribute('href');
        const content = children();
        return href === null ? content : `[${content}](${markdownDestination(href.trim())})`;
      }
      case 'img': {
        const src = node.getAttribute('src');
        if (src === null || src.trim() === '') return '';
        const alt = escapeLabel(node.getAttribute('alt') ?? '');
        return `![${alt}](${markdownDestination(src.trim())})`;
      }
      case 'ul':
      case 'ol':
        return this.list(node, 0, depth);
      case 'table':
        return this.table(node, depth);
      case 'blockquote': {
        const lines = children()
          .split('\n')
          .filter((line) => line.trim() !== '')
          .map((line) => `> ${line}`);
        return `${lines.join('\n')}\n\n`;
      }
      case 'hr':
        return '---\n\n';
      default:
        return children();
    }
  }

  /** A list at nesting level `level`; a top-level list ends with a blank line. */
  list(element: Element, level: number, depth: number): string {
    if (depth > maxDepth) return this.flatText(element);
    const ordered = element.localName === 'ol';
    let number = listStart(element);
    const indent = '  '.repeat(level);
    let out = '';
    for (const item of Array.from(element.children)) {
      if (item.localName !== 'li') continue;
      const marker = ordered ? `${number++}. ` : '- ';
      const box = Array.from(item.querySelectorAll('input')).find(
        (input) =>
          input.getAttribute('type')?.toLowerCase() === 'checkbox' &&
          input.parentElement?.closest('li') === item,
      );
      const checkbox = box ? (box.hasAttribute('checked') ? '[x] ' : '[ ] ') : '';
      const siblings = new Siblings();
      const nested: Element[] = [];
      for (let child = item.firstChild; child; child = child.nextSibling) {
        if (isList(child)) nested.push(child as Element);
        else siblings.add(child, this.convert(child, depth + 2));
      }
      const content = siblings.toString();
      const continuation = indent + ' '.repeat(marker.length);
      const lines = content
        .trim()
        .split('\n')
        .map((line, index) => (index === 0 || line.trim() === '' ? line : continuation + line));
      out += `${indent}${marker}${checkbox}${lines.join('\n')}\n`;
      for (const sub of nested) out += this.list(sub, level + 1, depth + 2);
    }
    return level === 0 ? `${out}\n` : out;
  }

  table(element: Element, depth: number): string {
    const rows: string[][] = [];
    for (const row of Array.from(element.querySelectorAll('tr'))) {
      if (row.closest('table') !== element) continue;
      const cells = Array.from(row.children)
        .filter((cell) => cell.localName === 'td' || cell.localName === 'th')
        .map((cell) =>
          this.convertChildren(cell, depth + 3)
            .trim()
            .replace(/\n+/g, '<br>')
            .replace(/\|/g, '\\|'),
        );
      if (cells.length) rows.push(cells);
    }
    if (rows.length === 0) return '';
    const width = Math.max(...rows.map((row) => row.length));
    const line = (cells: string[]) =>
      `| ${[...cells, ...Array<string>(width - cells.length).fill('')].join(' | ')} |`;
    const [head, ...body] = rows;
    return (
      [line(head), line(Array<string>(width).fill('---')), ...body.map(line)].join('\n') + '\n\n'
    );
  }
}

/**
 * Converts pasted HTML to Markdown (see the module comment), trimmed. Runs
 * of white space in text read as one space, as the page shows them.
 */
export function htmlToMarkdown(html: string): string {
  return bodyToMarkdown(parseHtml(html));
}

/** The body of `html` parsed as a document (null when it has none). */
export function parseHtml(html: string): HTMLElement | null {
  return new DOMParser().parseFromString(html, 'text/html').body;
}

/** `htmlToMarkdown` of an already parsed body. */
export function bodyToMarkdown(body: HTMLElement | null): string {
  return body ? new Converter().convertChildren(body, 0).trim() : '';
}
