// What raw HTML and links in documents may do, in one place so that the
// editor's live rendering and the exported HTML agree: which tags are kept,
// which are removed with their content, which attribute sizes and URL schemes
// pass, and which languages code blocks are highlighted in. The languages are
// named here as fixed tables; their grammars live in the highlight registry,
// which is loaded only when a code block in one of them is first drawn (it
// is a large module and many documents have no code).

/**
 * Further names per highlighted language, on top of each grammar's own
 * aliases. Registered names are looked up before aliases, so "shell" stays
 * the shell-session language while "sh" and "zsh" reach bash.
 */
export const highlightAliases: Readonly<Record<string, readonly string[]>> = {
  bash: ['sh', 'shell', 'zsh'],
  dockerfile: ['docker'],
  powershell: ['ps', 'ps1', 'pwsh'],
  dos: ['bat', 'cmd'],
  properties: ['env', 'dotenv', 'conf'],
  nginx: ['nginxconf'],
  protobuf: ['proto'],
  latex: ['tex'],
  ini: ['toml'],
  xml: ['vue', 'svelte'],
  typescript: ['tsx'],
  javascript: ['jsx'],
};

/**
 * Every name, lower-cased, that the highlighter answers to once its
 * registry is loaded: the registered languages, their grammars' own aliases
 * and the aliases above. A code block in any other language is drawn plain
 * and never loads the highlighter.
 */
export const highlightedLanguageNames: ReadonlySet<string> = new Set([
  'apache', 'apacheconf', 'atom', 'awk', 'bash', 'bat', 'batch', 'bind', 'c', 'c#', 'c++', 'cc',
  'cjs', 'clj', 'clojure', 'cmake', 'cmake.in', 'cmd', 'console', 'cpp', 'cs', 'csharp', 'css',
  'cts', 'cxx', 'dart', 'diff', 'dns', 'docker', 'dockerfile', 'dos', 'edn', 'elixir', 'erl',
  'erlang', 'ex', 'exs', 'gemspec', 'go', 'golang', 'gql', 'gradle', 'graphql', 'groovy', 'gyp',
  'h', 'h++', 'haskell', 'hh', 'hpp', 'hs', 'html', 'http', 'https', 'hxx', 'ini', 'ipython',
  'irb', 'java', 'javascript', 'js', 'json', 'json5', 'jsonc', 'jsp', 'jsx', 'julia', 'kotlin',
  'kt', 'ktm', 'kts', 'ktx', 'latex', 'less', 'lisp', 'lua', 'mak', 'make', 'makefile', 'markdown',
  'matlab', 'md', 'mjs', 'mk', 'mkd', 'mkdown', 'ml', 'mm', 'mts', 'nginx', 'nginxconf', 'nix',
  'nixos', 'obj-c', 'obj-c++', 'objc', 'objective-c++', 'objectivec', 'ocaml', 'patch', 'perl',
  'php', 'php-template', 'pl', 'plaintext', 'plist', 'pluto', 'pm', 'podspec', 'powershell',
  'properties', 'proto', 'protobuf', 'ps', 'ps1', 'pwsh', 'py', 'pycon', 'python', 'python-repl',
  'r', 'rb', 'rs', 'rss', 'ruby', 'rust', 'scala', 'scss', 'sh', 'shell', 'shellsession', 'sql',
  'styl', 'stylus', 'sv', 'svg', 'svh', 'swift', 'tex', 'text', 'thor', 'toml', 'ts', 'tsx', 'txt',
  'typescript', 'v', 'vb', 'vbnet', 'verilog', 'vim', 'wasm', 'wsf', 'xhtml', 'xjb', 'xml', 'xsd',
  'xsl', 'yaml', 'yml', 'zone', 'zsh',
  'conf', 'dotenv', 'env', 'svelte', 'vue',
]); // prettier-ignore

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
