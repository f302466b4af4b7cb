// Inline formulas between single dollar signs, read in the export by the
// editor's rule (web/base/markdown/inlineMath.ts) instead of the math
// plug-in's own, which takes any two dollars of a paragraph ("$5 and $10",
// "$HOME to $PATH", a link between two prices) for a formula. The plug-in
// keeps "$$" pairs and display blocks; this construct gives the same tokens
// as its inline formulas, so the rest of the pipeline cannot tell them apart.
import type { Element } from 'hast';
import type { Nodes, Root } from 'mdast';
import type { InlineMath, Math as DisplayMath } from 'mdast-util-math';
import type {
  Code,
  Construct,
  Effects,
  Extension,
  State,
  TokenizeContext,
} from 'micromark-util-types';
import type { Processor } from 'unified';
import { closesInlineMath, opensInlineMath, standsOnWholeLines } from '../base/markdown';

const dollar = 36;
const backslash = 92;

/** The character a parser code stands for: line endings as a line feed, tabs and their columns as a tab, the end as NaN. */
function characterOf(code: Code): number {
  if (code === null) return Number.NaN;
  if (code < -2) return 10;
  if (code < 0) return 9;
  return code;
}

const endsLine = (code: Code): boolean => code === null || code < -2;

// The token names of the math plug-in's inline formulas.
type MathTokens = Effects & {
  enter(type: string): unknown;
  exit(type: string): unknown;
};

function tokenizeDollarMath(this: TokenizeContext, effects: Effects, ok: State, nok: State): State {
  const tokens = effects as MathTokens;
  let before = Number.NaN;

  const marker = (code: Code) => {
    tokens.enter('mathTextSequence');
    effects.consume(code);
    tokens.exit('mathTextSequence');
  };

  const start: State = (code) => {
    tokens.enter('mathText');
    marker(code);
    return open;
  };

  // "$$" is the plug-in's; a blank or the end after the dollar opens nothing.
  const open: State = (code) => {
    if (code === dollar || !opensInlineMath(characterOf(code))) return nok(code);
    tokens.enter('mathTextData');
    return inside(code);
  };

  // The formula ends at the next dollar of its line; a backslash takes the
  // character after it along.
  const inside: State = (code) => {
    if (endsLine(code)) return nok(code);
    if (code === dollar) {
      tokens.exit('mathTextData');
      marker(code);
      return after;
    }
    effects.consume(code);
    before = characterOf(code);
    return code === backslash ? escaped : inside;
  };

  const escaped: State = (code) => {
    if (endsLine(code)) return nok(code);
    effects.consume(code);
    before = characterOf(code);
    return inside;
  };

  const after: State = (code) => {
    // The dollar consumed last is the closing one; `before` is what preceded it.
    if (!closesInlineMath(before, characterOf(code))) return nok(code);
    tokens.exit('mathText');
    return ok(code);
  };

  return start;
}

/**
 * A dollar right after another one is no opening (it belongs to a "$$" the
 * plug-in refused), unless that one was escaped or closed a formula.
 */
function previous(this: TokenizeContext, code: Code): boolean {
  if (code !== dollar) return true;
  const last = this.events[this.events.length - 1]?.[1].type as string | undefined;
  return last === 'characterEscape' || last === 'mathText';
}

const dollarMath: Construct = { name: 'dollarMath', tokenize: tokenizeDollarMath, previous };

/** The construct as a parser extension: tried at every "$" of inline text. */
export const dollarMathSyntax: Extension = { text: { [dollar]: dollarMath } };

/**
 * Reads inline formulas between single dollars by the editor's rule. Use
 * after remark-math with `singleDollarTextMath: false`, which keeps "$$".
 */
export function dollarMathPlugin(this: Processor): void {
  const data = this.data() as { micromarkExtensions?: Extension[] };
  (data.micromarkExtensions ??= []).push(dollarMathSyntax);
}

/** The display formula a paragraph holding only `formula` becomes, shaped as the plug-in shapes "$$" blocks. */
function displayFormula(formula: InlineMath): DisplayMath {
  const code: Element = {
    type: 'element',
    tagName: 'code',
    properties: { className: ['language-math', 'math-display'] },
    children: [{ type: 'text', value: formula.value }],
  };
  return {
    type: 'math',
    meta: null,
    value: formula.value,
    position: formula.position,
    data: { hName: 'pre', hChildren: [code] },
  };
}

/**
 * Turns each paragraph that is exactly one "$$…$$" pair standing on whole
 * lines of `source` (the text `tree` was parsed from; positions count from
 * its start) into a display formula, as the editor draws it; "a $$x$$ b"
 * stays inline. Changes `tree` in place.
 */
export function displayMathParagraphs(tree: Root, source: string): void {
  const visit = (node: Nodes): void => {
    if (!('children' in node)) return;
    node.children.forEach((child, index) => {
      if (child.type !== 'paragraph') return visit(child);
      const only = child.children.length === 1 ? child.children[0] : null;
      const from = only?.position?.start.offset;
      const to = only?.position?.end.offset;
      if (only?.type !== 'inlineMath' || from === undefined || to === undefined) return;
      if (!source.startsWith('$$', from) || !standsOnWholeLines(source, from, to)) return;
      (node.children as Nodes[])[index] = displayFormula(only);
    });
  };
  visit(tree);
}
