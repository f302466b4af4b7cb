// Rewrites a user stylesheet so that its style rules can only reach the
// editor host and what lies inside it. Pure text and CSSOM work, no DOM
// attachment: the parsed sheet is never applied.

export const editorHostSelector = '.editor-host';
export const unparsableStylesheetComment =
  '/* Vorlane could not parse this custom stylesheet safely. */';

const closers: Record<string, string> = { '(': ')', '[': ']' };

/**
 * Walks `text` and calls `visit` for every character that stands at the top
 * level: outside quoted strings, brackets and parentheses. Backslash escapes
 * are skipped as one unit so an escaped quote or bracket changes nothing.
 */
function forEachTopLevel(text: string, visit: (index: number, char: string) => void): void {
  const open: string[] = [];
  let quote: string | null = null;
  for (let i = 0; i < text.length; i++) {
    const char = text[i];
    if (char === '\\') {
      i++;
      continue;
    }
    if (quote) {
      if (char === quote) quote = null;
      continue;
    }
    if (char === '"' || char === "'") quote = char;
    else if (char === '(' || char === '[') open.push(closers[char]);
    else if (open.length > 0 && char === open[open.length - 1]) open.pop();
    else if (open.length === 0) visit(i, char);
  }
}

/** Splits a selector list at its top-level commas only. */
export function splitSelectorList(selectorText: string): string[] {
  const pieces: string[] = [];
  let start = 0;
  forEachTopLevel(selectorText, (index, char) => {
    if (char === ',') {
      pieces.push(selectorText.slice(start, index));
      start = index + 1;
    }
  });
  pieces.push(selectorText.slice(start));
  return pieces;
}

function hasTopLevelSiblingCombinator(selector: string): boolean {
  let found = false;
  forEachTopLevel(selector, (_index, char) => {
    if (char === '~' || char === '+') found = true;
  });
  return found;
}

const identChar = /[A-Za-z0-9_\-\\\u0080-\uFFFF]/;

/** Whether the selector's first compound starts with the host class itself. */
function beginsWithHost(selector: string): boolean {
  if (!selector.startsWith(editorHostSelector)) return false;
  const next = selector.charAt(editorHostSelector.length);
  return next === '' || !identChar.test(next);
}

/** The first top-level combinator after the leading compound ("" when none). */
function firstCombinator(selector: string): string {
  let result = '';
  let seenSpace = false;
  forEachTopLevel(selector, (_index, char) => {
    if (result) return;
    if (char === '>' || char === '~' || char === '+') result = char;
    else if (/\s/.test(char)) seenSpace = true;
    else if (seenSpace) result = ' ';
  });
  return result;
}

/**
 * Scopes one selector of a list under the editor host:
 * - empty stays empty;
 * - one that starts with the host and has no top-level "~" or "+" stays;
 * - ":root", "html" and "body" become the host;
 * - a leading "body" (followed by white space, ".", "#", ":", "[", ">", "+"
 *   or "~") becomes the host, unless that would put a sibling combinator
 *   right after the host;
 * - everything else becomes a descendant of the host.
 */
export function scopeSelector(selector: string): string {
  const trimmed = selector.trim();
  if (trimmed === '') return trimmed;
  if (trimmed.includes(editorHostSelector)) {
    if (beginsWithHost(trimmed) && !hasTopLevelSiblingCombinator(trimmed)) return trimmed;
  }
  const lower = trimmed.toLowerCase();
  if (lower === ':root' || lower === 'html' || lower === 'body') return editorHostSelector;
  if (/^body[\s.#:[>+~]/i.test(trimmed)) {
    const replaced = editorHostSelector + trimmed.slice(4);
    const combinator = firstCombinator(replaced);
    if (combinator !== '~' && combinator !== '+') return replaced;
  }
  // A relative selector starting with a sibling combinator would otherwise
  // reach the host's siblings; anchor it on a descendant instead.
  if (/^[~+]/.test(trimmed)) return `${editorHostSelector} * ${trimmed}`;
  return `${editorHostSelector} ${trimmed}`;
}

const STYLE_RULE = 1;
const IMPORT_RULE = 3;
const PAGE_RULE = 6;
const passThroughHead = /^@(-webkit-)?keyframes\b|^@font-face\b|^@property\b/i;

function ruleHead(rule: CSSRule): string {
  const text = rule.cssText;
  const brace = text.indexOf('{');
  return (brace < 0 ? text : text.slice(0, brace)).trim();
}

function childRules(rule: CSSRule): CSSRuleList | null {
  const rules = (rule as Partial<CSSGroupingRule>).cssRules;
  return rules ?? null;
}

/**
 * Rewrites parsed rules, one output line per rule: style rules get scoped
 * selectors (nested rules are dropped), imports vanish, condition rules keep
 * their head and scope their contents, and declarations that style nothing
 * by themselves (keyframes, font faces, properties, page rules) pass as they are.
 */
export function rescopeRules(rules: CSSRuleList | readonly CSSRule[]): string {
  const out: string[] = [];
  for (const rule of Array.from(rules)) {
    if (rule.type === STYLE_RULE) {
      const styleRule = rule as CSSStyleRule;
      const selectors = splitSelectorList(styleRule.selectorText).map(scopeSelector).join(', ');
      out.push(`${selectors} { ${styleRule.style.cssText} }`);
      continue;
    }
    if (rule.type === IMPORT_RULE) continue;
    const head = ruleHead(rule);
    const inner = childRules(rule);
    if (inner && rule.type !== PAGE_RULE && !passThroughHead.test(head)) {
      if (head !== '') out.push(`${head} { ${rescopeRules(inner)} }`);
      continue;
    }
    out.push(rule.cssText);
  }
  return out.join('\n');
}

/**
 * Parses CSS text into a detached sheet. Constructable sheets never load
 * imports; where they are missing, a style element in a document without a
 * window is used, which likewise fetches nothing.
 */
export function parseDetached(cssText: string): CSSRuleList {
  if (typeof CSSStyleSheet === 'function' && 'replaceSync' in CSSStyleSheet.prototype) {
    const sheet = new CSSStyleSheet();
    sheet.replaceSync(cssText);
    return sheet.cssRules;
  }
  const doc = document.implementation.createHTMLDocument('');
  const style = doc.createElement('style');
  style.textContent = cssText;
  doc.head.appendChild(style);
  if (!style.sheet) throw new Error('stylesheet was not parsed');
  return style.sheet.cssRules;
}

/** Turns CSS text into parsed rules without applying them; throws when it cannot. */
export type StylesheetParser = (cssText: string) => CSSRuleList;

/** The user stylesheet confined to the editor host, or a harmless comment if it cannot be parsed. */
export function rescopeStylesheet(
  cssText: string,
  parse: StylesheetParser = parseDetached,
): string {
  let rules: CSSRuleList;
  try {
    rules = parse(cssText);
  } catch {
    return unparsableStylesheetComment;
  }
  return rescopeRules(rules);
}
