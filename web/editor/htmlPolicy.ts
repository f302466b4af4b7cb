// What raw HTML and links in documents may do, in one place so that the
// editor's live rendering and the exported HTML agree: which tags are kept,
// which are removed with their content, which attribute sizes and URL schemes
// pass, and (through the highlight registry loaded here) which languages code
// blocks are highlighted in.
import './highlightRegistry';

export { highlightAliases, highlightLanguages, hljs } from './highlightRegistry';

/** Tags kept as inline elements. */
export const inlineHtmlTags: readonly string[] = [
  'a', 'b', 'br', 'code', 'del', 'em', 'i', 'img', 'ins', 'kbd', 'mark', 's', 'span', 'strong',
  'sub', 'sup', 'u',
]; // prettier-ignore

/** Tags kept as block elements. */
export const blockHtmlTags: readonly string[] = [
  'blockquote', 'dd', 'details', 'div', 'dl', 'dt', 'figcaption', 'figure', 'h1', 'h2', 'h3', 'h4',
  'h5', 'h6', 'hr', 'li', 'ol', 'p', 'pre', 'section', 'summary', 'table', 'tbody', 'td', 'tfoot',
  'th', 'thead', 'tr', 'ul',
]; // prettier-ignore

/**
 * Tags removed together with everything inside them. Any tag in none of the
 * three lists is unwrapped: the tag goes, its content stays.
 */
export const strippedHtmlTags: readonly string[] = [
  'script', 'style', 'iframe', 'object', 'embed', 'template', 'noscript', 'form', 'button',
  'textarea', 'select', 'svg', 'math',
]; // prettier-ignore

/** A whole width, height, colspan or rowspan value: one to four ASCII digits. */
export const htmlSizePattern = /^\d{1,4}$/;

export const linkProtocols: readonly string[] = ['http', 'https', 'mailto'];
export const imageProtocols: readonly string[] = ['http', 'https'];

/** Classes given in the editor to text enclosed by an inline tag pair on one line. */
export const htmlTagClasses: Readonly<Record<string, string>> = {
  u: 'md-underline',
  ins: 'md-underline',
  sup: 'md-sup',
  sub: 'md-sub',
  mark: 'md-highlight',
  b: 'md-strong',
  strong: 'md-strong',
  i: 'md-em',
  em: 'md-em',
  s: 'md-del',
  del: 'md-del',
  kbd: 'md-kbd',
  code: 'cm-md-code',
  span: 'md-html-span',
  // Only when the tag's href passes `sanitizeUrl` as a link.
  a: 'cm-md-link',
};

export type UrlKind = 'link' | 'image';

const controlOrBackslash = /[\u0000-\u001f\u007f\\]/;
const schemePrefix = /^([a-z][a-z0-9+.-]*):/i;

/**
 * The URL to use for a link or an image, or undefined when it is refused.
 * Surrounding white space is trimmed; control characters and backslashes
 * refuse it; a scheme (read with inner white space removed, so "java
 * script:" is still javascript) must be in the kind's protocol list; a
 * protocol-relative "//host" URL gets "https:" in front. URLs without a
 * scheme (relative paths, anchors, queries) pass unchanged.
 */
export function sanitizeUrl(url: string, kind: UrlKind): string | undefined {
  const trimmed = url.trim();
  if (trimmed === '') return undefined;
  if (controlOrBackslash.test(trimmed)) return undefined;
  const scheme = schemePrefix.exec(trimmed.replace(/\s/g, ''))?.[1].toLowerCase();
  const allowed = kind === 'image' ? imageProtocols : linkProtocols;
  if (scheme !== undefined && !allowed.includes(scheme)) return undefined;
  return trimmed.startsWith('//') ? `https:${trimmed}` : trimmed;
}
