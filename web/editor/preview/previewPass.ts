// The live preview's pass: over a window of the document (the visible part
// and a margin), reads the Markdown syntax tree and the text and decides
// which syntax is hidden, which lines and spans get classes and where
// widgets stand. Decorations carry their reveal range (see core/reveal.ts):
// inline syntax shows again while the caret is in its element; block widgets
// and list, quote and task markers never do.
import type { EditorState, Range, Text } from '@codemirror/state';
import { Decoration } from '@codemirror/view';
import type { SyntaxNode } from '@lezer/common';
import { getLocale, translate } from '../../base/messages';
import { neverReveal, type RevealBounds } from '../core';
import { htmlTagClasses, sanitizeUrl } from '../../base/markdown';
import { pendingImageSource, resolveImageSource } from '../imageSources';
import { CodeBlockWidget } from './codeBlockWidget';
import { readFence, defaultFence } from './codeFence';
import type { DocumentFacts } from './documentFacts';
import { HtmlBlockWidget, InlineHtmlWidget } from './htmlWidgets';
import { ImageWidget } from './imageWidget';
import { InlineMathWidget, MathBlockWidget } from './mathWidgets';
import { MermaidWidget } from './mermaidWidget';
import { pendingFencesOf } from './pendingFences';
import { treeWithoutPendingFences } from './pendingFenceTree';
import {
  FrontMatterWidget,
  HorizontalRuleWidget,
  MetadataWidget,
  TextWidget,
} from './simpleWidgets';
import {
  bareTaskPattern,
  findHighlights,
  footnoteDefinitionPattern,
  normalizeLabel,
} from './textScans';
import { findMath } from '../../base/markdown/inlineMath';
import { tableWidget } from './tableWidgetSlot';
import { WindowLines, type LineSource } from './windowLines';

export interface PreviewWindow {
  from: number;
  to: number;
}

export interface PreviewBuild {
  lines: Range<Decoration>[];
  statics: Range<Decoration>[];
  atomic: { from: number; to: number }[];
}

export interface PassContext {
  filePath: string | null;
  facts: DocumentFacts;
}

const hidden = (bounds: RevealBounds) => Decoration.replace({ ...bounds });
const tagPattern = /<(\/?)([a-z][a-z0-9-]*)(?=[\s/>])(?:[^"'<>\r\n]|"[^"\r\n]*"|'[^'\r\n]*')*>/gi;
const inlineTagHead = /^<(\/?)([a-z]+)(?=[\s/>])/i;
const hrefPattern = /\bhref\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s>]+))/i;

const entityNames: Record<string, string> = {
  amp: '&', lt: '<', gt: '>', quot: '"', apos: "'", nbsp: '\u00a0', copy: '©', reg: '®',
  trade: '™', hellip: '…', mdash: '—', ndash: '–', laquo: '«', raquo: '»', times: '×',
  divide: '÷', deg: '°', plusmn: '±', middot: '·', para: '¶', sect: '§', euro: '€',
}; // prettier-ignore

/** The character an entity stands for, or null when it is not known here. */
export function decodeEntity(entity: string): string | null {
  const numeric = /^&#(x[0-9a-f]+|\d+);$/i.exec(entity);
  if (numeric) {
    const code =
      numeric[1][0].toLowerCase() === 'x' ? parseInt(numeric[1].slice(1), 16) : Number(numeric[1]);
    if (!Number.isFinite(code) || code <= 0 || code > 0x10ffff) return null;
    return String.fromCodePoint(code);
  }
  const named = /^&([a-z]+);$/i.exec(entity);
  return named ? (entityNames[named[1]] ?? null) : null;
}

/** How far the window is widened at most to reach a blank line. */
const maxWidenLines = 400;

/**
 * How far the window widens to a paragraph's edge, in characters. A
 * paragraph of megabytes (a document of one long line) is decorated around
 * the window only: decorating all of it would cost seconds per keystroke.
 */
const maxWidenLength = 20_000;

/** Whether a line holds only blanks; a long line is read only as far as its first non-blank. */
function isBlankLine(doc: LineSource, line: { from: number; to: number }): boolean {
  for (let at = line.from; at < line.to; at += 256) {
    if (doc.sliceString(at, Math.min(line.to, at + 256)).trim() !== '') return false;
  }
  return true;
}

function paragraphStart(doc: Text, pos: number): number {
  let line = doc.lineAt(pos);
  for (let i = 0; i < maxWidenLines && line.number > 1; i++) {
    if (isBlankLine(doc, line)) break;
    line = doc.line(line.number - 1);
  }
  return Math.max(line.from, pos - maxWidenLength);
}

function paragraphEnd(doc: Text, pos: number): number {
  let line = doc.lineAt(pos);
  for (let i = 0; i < maxWidenLines && line.number < doc.lines; i++) {
    if (isBlankLine(doc, line)) break;
    line = doc.line(line.number + 1);
  }
  return Math.min(line.to, pos + maxWidenLength);
}

/**
 * The reveal range of a one-line block that is written as text in its line
 * (an image, a link or footnote definition): revealed while the caret is
 * strictly inside it. Typing produces such a caret: bracket closing makes
 * "![d]" (an image by the syntax) while the alt text is still being typed,
 * "(" in a definition's title gets its ")". A drawn block has no place in
 * the page for a caret inside it, so the next character would land after
 * the block. Arrow keys never stop inside a drawn block (it is atomic), so
 * a caret at either end keeps the block drawn.
 */
function revealInside(from: number, to: number): RevealBounds {
  return to - from >= 2 ? { revealFrom: from + 1, revealTo: to - 1 } : neverReveal;
}

function isWholeLine(doc: LineSource, from: number, to: number): boolean {
  return doc.lineAt(from).from === from && doc.lineAt(to).to === to;
}

/** The list-item styles: indent per nesting level, marker variables for ordered lists. */
function listItemAttributes(
  node: SyntaxNode,
  doc: LineSource,
): { className: string; style: string } {
  let depth = 0;
  for (let parent = node.parent; parent; parent = parent.parent) {
    if (parent.name === 'BulletList' || parent.name === 'OrderedList') depth++;
  }
  const declarations: string[] = [];
  if (depth > 1) {
    const indent = 24 * (depth - 1);
    declarations.push(
      `--md-list-marker-left: calc(var(--editor-padding-x) + ${indent}px)`,
      `padding-left: calc(var(--editor-padding-x) + var(--md-list-marker-width, var(--editor-list-marker-offset)) + ${indent}px)`,
    );
  }
  const list = node.parent?.name;
  let className = 'md-list-item';
  if (list === 'OrderedList') {
    className = 'md-list-item md-ordered-list';
    const mark = node.getChild('ListMark');
    if (mark) {
      const marker = doc.sliceString(mark.from, mark.to).replace(/[^\d.)]/g, '');
      const width = Math.max(1.35, 0.58 * marker.length + 0.3);
      declarations.push(
        `--md-marker: "${marker}"`,
        `--md-list-marker-width: ${width.toFixed(2)}em`,
      );
    }
  } else if (list === 'BulletList') {
    className = 'md-list-item md-bullet-list';
  }
  return { className, style: declarations.join('; ') };
}

/** The live-preview decorations of the window of `state`. */
export function buildPreviewDecorations(
  state: EditorState,
  window: PreviewWindow,
  context: PassContext,
): PreviewBuild {
  const fullDoc = state.doc;
  const lines: Range<Decoration>[] = [];
  const statics: Range<Decoration>[] = [];
  const atomic: { from: number; to: number }[] = [];
  const { facts, filePath } = context;
  const frontMatterEnd = facts.frontMatterEnd;
  const from = Math.max(0, Math.min(window.from, fullDoc.length));
  const to = Math.max(from, Math.min(window.to, fullDoc.length));
  // Widen to blank lines, so that the text scans never start inside a "$$" pair.
  const start = paragraphStart(fullDoc, from);
  const end = paragraphEnd(fullDoc, to);
  const windowText = fullDoc.sliceString(start, end);
  // Lines and slices of the window from its own text (cheap however large the document).
  const doc = new WindowLines(fullDoc, start, windowText);
  /** Ranges the text scans leave alone: code (touching counts) and HTML blocks (overlap counts). */
  const codeRanges: { from: number; to: number }[] = [];
  const htmlRanges: { from: number; to: number }[] = [];
  const widenedHtml = new Map<number, number>();
  const lineClassAt = new Map<number, string[]>();

  const addLine = (pos: number, className: string, style?: string) => {
    const attributes: Record<string, string> = {};
    if (style) attributes.style = style;
    lines.push(Decoration.line({ class: className, attributes }).range(pos));
    const list = lineClassAt.get(pos) ?? [];
    list.push(className);
    lineClassAt.set(pos, list);
  };
  const hide = (a: number, b: number, bounds: RevealBounds) => {
    if (b > a) statics.push(hidden(bounds).range(a, b));
  };
  const mark = (a: number, b: number, className: string, attributes?: Record<string, string>) => {
    if (b > a)
      statics.push(Decoration.mark({ class: className, attributes, ...neverReveal }).range(a, b));
  };
  const block = (a: number, b: number, widget: Decoration) => {
    statics.push(widget.range(a, b));
    atomic.push({ from: a, to: b });
  };
  const blockWidget = (
    a: number,
    b: number,
    widget: import('@codemirror/view').WidgetType,
    reveal: RevealBounds = neverReveal,
  ) => block(a, b, Decoration.replace({ widget, block: true, ...reveal }));
  const followingSpace = (pos: number) => {
    const c = doc.sliceString(pos, pos + 1);
    return c === ' ' || c === '\t' ? pos + 1 : pos;
  };

  // Details elements whose body holds blank lines span several HTML blocks: widen the first.
  // A fence being typed must not turn the text below it into code until it is closed.
  const tree = treeWithoutPendingFences(state, pendingFencesOf(state), end);
  if (/<details[\s>]/i.test(windowText)) {
    const stack: (number | null)[] = [];
    tree.iterate({
      from: start,
      to: end,
      enter: (node) => {
        if (node.name !== 'HTMLBlock')
          return node.name === 'Document' || node.type.isTop || !node.type.name;
        if (node.to <= frontMatterEnd) return false;
        const text = doc.sliceString(node.from, node.to);
        if (/^\s*(<!--|<(script|style|pre|textarea)[\s>])/i.test(text)) return false;
        tagPattern.lastIndex = 0;
        for (let m = tagPattern.exec(text); m; m = tagPattern.exec(text)) {
          if (m[2].toLowerCase() !== 'details') continue;
          if (m[1] === '') {
            stack.push(m.index === 0 && isWholeLine(doc, node.from, node.to) ? node.from : null);
          } else {
            const opened = stack.pop();
            const closeEnd = node.from + m.index + m[0].length;
            if (
              opened !== undefined &&
              opened !== null &&
              opened !== node.from &&
              isWholeLine(doc, opened, closeEnd)
            ) {
              widenedHtml.set(opened, closeEnd);
            }
          }
        }
        return false;
      },
    });
  }
  let skipUntil = -1;
  /** Per line and tag name, the opening inline tags waiting for their partner. */
  let tagLine = -1;
  let openTags = new Map<string, { from: number; to: number; raw: string }[]>();

  tree.iterate({
    from: start,
    to: end,
    enter: (ref) => {
      const name = ref.name;
      const nodeFrom = ref.from;
      const nodeTo = ref.to;
      if (nodeFrom < skipUntil) return false;
      // (The document node is walked into even when the front matter is all there is.)
      if (
        nodeTo <= frontMatterEnd &&
        frontMatterEnd > 0 &&
        name !== 'FrontMatter' &&
        !ref.type.isTop
      )
        return false;
      switch (name) {
        case 'FrontMatter': {
          const text = doc.sliceString(nodeFrom, nodeTo);
          const body = text.split('\n').slice(1, -1).join('\n');
          const endPos = text.endsWith('\n') ? nodeTo - 1 : nodeTo;
          const last = doc.lineAt(endPos);
          blockWidget(
            nodeFrom,
            last.to,
            new FrontMatterWidget(
              nodeFrom,
              last.to,
              doc.sliceString(doc.lineAt(nodeFrom).to + 1, last.from - 1) || body,
            ),
          );
          return false;
        }
        case 'ATXHeading1':
        case 'ATXHeading2':
        case 'ATXHeading3':
        case 'ATXHeading4':
        case 'ATXHeading5':
        case 'ATXHeading6':
        case 'SetextHeading1':
        case 'SetextHeading2': {
          // prettier-ignore
          const level = Number(name.slice(-1));
          addLine(doc.lineAt(nodeFrom).from, `md-heading md-heading-${level}`);
          const reveal = { revealFrom: nodeFrom, revealTo: nodeTo };
          for (let child = ref.node.firstChild; child; child = child.nextSibling) {
            if (child.name !== 'HeaderMark') continue;
            statics.push(
              Decoration.mark({ class: 'cm-md-heading-mark', ...neverReveal }).range(
                child.from,
                child.to,
              ),
            );
            if (child.from === nodeFrom) hide(child.from, followingSpace(child.to), reveal);
            else hide(Math.max(nodeFrom, child.from - 1), child.to, reveal);
          }
          return true;
        }
        case 'QuoteMark':
          hide(nodeFrom, followingSpace(nodeTo), neverReveal);
          return false;
        case 'Blockquote': {
          for (let n = doc.lineAt(nodeFrom).number; n <= doc.lineAt(nodeTo).number; n++) {
            addLine(doc.line(n).from, 'md-blockquote');
          }
          return true;
        }
        case 'StrongEmphasis':
        case 'Emphasis':
        case 'Strikethrough':
        case 'InlineCode': {
          // prettier-ignore
          const markName = name === 'Strikethrough' ? 'StrikethroughMark' : name === 'InlineCode' ? 'CodeMark' : 'EmphasisMark';
          if (name === 'InlineCode') {
            codeRanges.push({ from: nodeFrom, to: nodeTo });
            mark(nodeFrom, nodeTo, 'md-inline-code');
          }
          for (let child = ref.node.firstChild; child; child = child.nextSibling) {
            if (child.name === markName)
              hide(child.from, child.to, { revealFrom: nodeFrom, revealTo: nodeTo });
          }
          return name !== 'InlineCode';
        }
        case 'Subscript':
        case 'Superscript': {
          // prettier-ignore
          const marks = ref.node.getChildren(name === 'Subscript' ? 'SubscriptMark' : 'SuperscriptMark');
          if (marks.length >= 2) {
            const first = marks[0];
            const last = marks[marks.length - 1];
            const reveal = { revealFrom: nodeFrom, revealTo: nodeTo };
            hide(first.from, first.to, reveal);
            hide(last.from, last.to, reveal);
            mark(first.to, last.from, name === 'Subscript' ? 'md-sub' : 'md-sup');
          }
          return true;
        }
        case 'Entity': {
          const text = decodeEntity(doc.sliceString(nodeFrom, nodeTo));
          if (text !== null) {
            statics.push(
              Decoration.replace({
                widget: new TextWidget(nodeFrom, nodeTo, text, 'md-entity'),
              }).range(nodeFrom, nodeTo),
            );
          }
          return false;
        }
        case 'HardBreak':
          hide(nodeFrom, nodeTo - 1, { revealFrom: nodeFrom, revealTo: nodeTo });
          return false;
        case 'ListMark':
        case 'TaskMarker': // prettier-ignore
          hide(nodeFrom, followingSpace(nodeTo), neverReveal);
          return false;
        case 'Task': {
          const marker = ref.node.getChild('TaskMarker');
          const done = marker ? /x/i.test(doc.sliceString(marker.from, marker.to)) : false;
          addLine(doc.lineAt(nodeFrom).from, done ? 'md-task-item md-task-done' : 'md-task-item');
          return true;
        }
        case 'ListItem': {
          const { className, style } = listItemAttributes(ref.node, doc);
          const first = doc.lineAt(nodeFrom).number;
          const last = doc.lineAt(nodeTo).number;
          addLine(doc.line(first).from, className, style);
          for (let n = first + 1; n <= last; n++) addLine(doc.line(n).from, 'md-list-item', style);
          return true;
        }
        case 'Escape':
          hide(nodeFrom, nodeFrom + 1, { revealFrom: nodeFrom, revealTo: nodeTo });
          return false;
        case 'Link': {
          if (doc.sliceString(nodeFrom, nodeFrom + 2) === '[^') return false;
          // Brackets that are no link ("array[0]", "[x]") stay as written.
          if (!isLink(ref.node, doc, facts)) return true;
          const reveal = { revealFrom: nodeFrom, revealTo: nodeTo };
          const marks = ref.node.getChildren('LinkMark');
          if (marks.length >= 2) {
            // "[" and everything from "]" on (destination, title, label and the blanks between).
            hide(marks[0].from, marks[0].to, reveal);
            hide(marks[1].from, nodeTo, reveal);
          } else {
            for (let child = ref.node.firstChild; child; child = child.nextSibling) {
              if (['LinkMark', 'URL', 'LinkTitle', 'LinkLabel'].includes(child.name))
                hide(child.from, child.to, reveal);
            }
          }
          mark(nodeFrom, nodeTo, 'cm-md-link');
          return true;
        }
        case 'Image': {
          const image = imageFields(ref.node, doc, facts, filePath);
          const whole = isWholeLine(doc, nodeFrom, nodeTo);
          const widget = new ImageWidget(
            nodeFrom,
            nodeTo,
            image.url,
            image.alt,
            image.resolved,
            !whole,
            image.title,
            image.pending,
          );
          if (whole) blockWidget(nodeFrom, nodeTo, widget, revealInside(nodeFrom, nodeTo));
          else statics.push(Decoration.replace({ widget }).range(nodeFrom, nodeTo));
          return false;
        }
        case 'Autolink': {
          const reveal = { revealFrom: nodeFrom, revealTo: nodeTo };
          for (let child = ref.node.firstChild; child; child = child.nextSibling) {
            if (child.name === 'LinkMark') hide(child.from, child.to, reveal);
          }
          mark(nodeFrom, nodeTo, 'cm-md-link');
          return false;
        }
        case 'URL':
          if (ref.node.parent?.name === 'Paragraph') mark(nodeFrom, nodeTo, 'cm-md-link');
          return false;
        case 'HTMLTag': {
          const lineNumber = doc.lineAt(nodeFrom).number;
          if (lineNumber !== tagLine) {
            tagLine = lineNumber;
            openTags = new Map();
          }
          inlineTag(nodeFrom, nodeTo);
          return false;
        }
        case 'LinkReference': {
          const text = doc.sliceString(nodeFrom, nodeTo);
          const label = ref.node.getChild('LinkLabel');
          const labelText = label ? doc.sliceString(label.from + 1, label.to - 1) : '';
          if (labelText.startsWith('^') || !isWholeLine(doc, nodeFrom, nodeTo)) return false;
          const definition = facts.definitions.get(normalizeLabel(labelText));
          const preview = translate(getLocale(), 'editor.linkDefinition', {
            label: labelText,
            url: definition?.url ?? '',
          });
          blockWidget(
            nodeFrom,
            nodeTo,
            new MetadataWidget(nodeFrom, nodeTo, text, preview, 'reference'),
            revealInside(nodeFrom, nodeTo),
          );
          return false;
        }
        case 'HTMLBlock': {
          const blockEnd = widenedHtml.get(nodeFrom) ?? nodeTo;
          if (!isWholeLine(doc, nodeFrom, blockEnd)) return false;
          htmlRanges.push({ from: nodeFrom, to: blockEnd });
          blockWidget(
            nodeFrom,
            blockEnd,
            new HtmlBlockWidget(nodeFrom, blockEnd, doc.sliceString(nodeFrom, blockEnd), filePath),
          );
          if (blockEnd > nodeTo) skipUntil = blockEnd;
          return false;
        }
        case 'CodeBlock': {
          const first = doc.lineAt(nodeFrom);
          const last = doc.lineAt(nodeTo);
          codeRanges.push({ from: first.from, to: last.to });
          const code = doc
            .sliceString(first.from, last.to)
            .split('\n')
            .map((line) => line.replace(/^(?: {1,4}|\t)/, ''))
            .join('\n');
          blockWidget(
            first.from,
            last.to,
            new CodeBlockWidget(first.from, last.to, code, '', true, defaultFence),
          );
          return false;
        }
        case 'HorizontalRule':
          if (isWholeLine(doc, nodeFrom, nodeTo))
            blockWidget(nodeFrom, nodeTo, new HorizontalRuleWidget(nodeFrom, nodeTo));
          return false;
        case 'Table': {
          if (tableWidget && isWholeLine(doc, nodeFrom, nodeTo)) {
            const widget = tableWidget(state, ref.node, filePath);
            if (widget) blockWidget(nodeFrom, nodeTo, widget);
          }
          return false;
        }
        case 'FencedCode': {
          codeRanges.push({ from: nodeFrom, to: nodeTo });
          // In a block quote the code's lines carry the quote's marks too.
          for (const quoteMark of ref.node.getChildren('QuoteMark'))
            hide(quoteMark.from, followingSpace(quoteMark.to), neverReveal);
          const marks = ref.node.getChildren('CodeMark');
          const openLine = doc.lineAt(nodeFrom);
          const closed =
            marks.length >= 2 && doc.lineAt(marks[marks.length - 1].from).number > openLine.number;
          if (!closed) return false;
          const closeMark = marks[marks.length - 1];
          const closeLine = doc.lineAt(closeMark.from);
          if (!isWholeLine(doc, nodeFrom, nodeTo)) {
            const reveal = { revealFrom: nodeFrom, revealTo: nodeTo };
            // From the fence on: a quote's mark before it is hidden on its own.
            hide(marks[0].from, openLine.to, reveal);
            hide(closeMark.from, closeMark.to, reveal);
            return false;
          }
          const fence = readFence(openLine.text) ?? defaultFence;
          const codeFrom = openLine.to + 1;
          const codeTo = closeLine.from - 1;
          const code = codeTo >= codeFrom ? doc.sliceString(codeFrom, codeTo) : '';
          const language = fence.info.trim().toLowerCase();
          if (language === 'mermaid')
            blockWidget(nodeFrom, nodeTo, new MermaidWidget(nodeFrom, nodeTo, code));
          else {
            const lang = fence.info.trim().split(/\s+/)[0] ?? '';
            blockWidget(
              nodeFrom,
              nodeTo,
              new CodeBlockWidget(nodeFrom, nodeTo, code, lang, false, fence),
            );
          }
          return false;
        }
        default:
          return true;
      }
    },
  });

  function inlineTag(tagFrom: number, tagTo: number): void {
    const raw = doc.sliceString(tagFrom, tagTo);
    const head = inlineTagHead.exec(raw);
    if (!head) return;
    const closing = head[1] === '/';
    const name = head[2].toLowerCase();
    if (!closing && (name === 'br' || name === 'img')) {
      statics.push(
        Decoration.replace({ widget: new InlineHtmlWidget(raw, name, filePath) }).range(
          tagFrom,
          tagTo,
        ),
      );
      return;
    }
    if (!(name in htmlTagClasses)) return;
    if (!closing) {
      if (raw.endsWith('/>') || raw.includes('\n')) return;
      const stack = openTags.get(name) ?? [];
      stack.push({ from: tagFrom, to: tagTo, raw });
      openTags.set(name, stack);
      return;
    }
    const opening = openTags.get(name)?.pop();
    if (!opening) return;
    const reveal = { revealFrom: opening.from, revealTo: tagTo };
    hide(opening.from, opening.to, reveal);
    hide(tagFrom, tagTo, reveal);
    if (tagFrom <= opening.to) return;
    if (name === 'a') {
      const href = hrefPattern.exec(opening.raw);
      const url = href ? sanitizeUrl(href[1] ?? href[2] ?? href[3] ?? '', 'link') : undefined;
      if (url !== undefined) mark(opening.to, tagFrom, htmlTagClasses.a, { 'data-html-href': url });
      return;
    }
    mark(opening.to, tagFrom, htmlTagClasses[name]);
  }

  // The text scans, over the window's text.
  const skippedByCode = (a: number, b: number) =>
    codeRanges.some((r) => a <= r.to && b >= r.from) ||
    htmlRanges.some((r) => a < r.to && b > r.from);
  const skipped = (a: number, b: number) => a < frontMatterEnd || skippedByCode(a, b);
  const atomicRanges = () => atomic;

  // 1. Task lines without list marker.
  for (let pos = start; pos <= end;) {
    const line = doc.lineAt(pos);
    const match = bareTaskPattern.exec(line.text);
    if (match && match[1].trim() === '') {
      const box = line.from + match[1].length;
      if (!skippedByCode(box, box + 3) && box >= frontMatterEnd) {
        addLine(line.from, /[xX]/.test(match[2]) ? 'md-task-item md-task-done' : 'md-task-item');
        hide(box, Math.min(line.to, box + 4), neverReveal);
      }
    }
    pos = line.to + 1;
  }

  // 2. Formulas.
  for (const found of findMath(windowText, (a, b) => skipped(start + a, start + b))) {
    const a = start + found.from;
    const b = start + found.to;
    if (found.block) blockWidget(a, b, new MathBlockWidget(a, b, found.tex));
    else
      statics.push(
        Decoration.replace({ widget: new InlineMathWidget(a, b, found.tex) }).range(a, b),
      );
  }

  // 3. Highlights.
  for (const found of findHighlights(windowText)) {
    const a = start + found.from;
    const b = start + found.to;
    if (skipped(a, b)) continue;
    const reveal = { revealFrom: a, revealTo: b };
    hide(a, a + 2, reveal);
    hide(b - 2, b, reveal);
    mark(a + 2, b - 2, 'md-highlight');
  }

  // 5. Footnotes.
  if (windowText.includes('[^')) {
    const pattern = /\[\^([^\]\n]+)\]/g;
    let definedLine = -1;
    for (let m = pattern.exec(windowText); m; m = pattern.exec(windowText)) {
      const a = start + m.index;
      const b = a + m[0].length;
      if (skipped(a, b)) continue;
      const label = normalizeLabel(m[1]);
      const number = facts.footnotes.get(label) ?? 0;
      const line = doc.lineAt(a);
      const definition = footnoteDefinitionPattern.exec(line.text);
      if (
        definition &&
        normalizeLabel(definition[1]) === label &&
        line.from + line.text.indexOf('[^') === a
      ) {
        if (definedLine !== line.number) {
          definedLine = line.number;
          const preview = translate(getLocale(), 'editor.footnote', {
            number: String(number),
            text: definition[2],
          });
          blockWidget(
            line.from,
            line.to,
            new MetadataWidget(line.from, line.to, line.text, preview, 'footnote'),
            revealInside(line.from, line.to),
          );
        }
        continue;
      }
      statics.push(
        Decoration.replace({
          widget: new TextWidget(a, b, String(number), 'cm-md-footnote', 'sup'),
        }).range(a, b),
      );
    }
  }

  // 6. Blank lines.
  let previousBlank = false;
  for (let pos = start; pos <= end;) {
    const line = doc.lineAt(pos);
    const inBlock = atomicRanges().some((r) => line.from >= r.from && line.from <= r.to);
    if (!inBlock && isBlankLine(doc, line)) {
      addLine(line.from, previousBlank ? 'md-blank-line md-blank-line-extra' : 'md-blank-line');
      previousBlank = true;
    } else previousBlank = false;
    pos = line.to + 1;
  }

  return { lines, statics, atomic };
}

interface ImageFields {
  alt: string;
  url: string;
  title: string;
  resolved: string;
  pending: string | null;
}

/**
 * Whether a link node of the syntax tree is a link: an inline link (a
 * destination in parentheses, maybe empty), or a full, collapsed or
 * shortcut reference whose label a definition resolves. The parser makes
 * every bracketed text a link node, definitions or not.
 */
function isLink(node: SyntaxNode, doc: LineSource, facts: DocumentFacts): boolean {
  const marks = node.getChildren('LinkMark');
  if (marks.length < 2) return false;
  if (marks.some((mark) => doc.sliceString(mark.from, mark.to) === '(')) return true;
  const label = node.getChild('LinkLabel');
  const labelText = label ? doc.sliceString(label.from + 1, label.to - 1) : '';
  const key = labelText.trim() !== '' ? labelText : doc.sliceString(marks[0].to, marks[1].from);
  return facts.definitions.has(normalizeLabel(key));
}

function imageFields(
  node: SyntaxNode,
  doc: LineSource,
  facts: DocumentFacts,
  filePath: string | null,
): ImageFields {
  const marks = node.getChildren('LinkMark');
  const altEnd = marks.find((m) => doc.sliceString(m.from, m.to) === ']');
  const alt = altEnd ? doc.sliceString(node.from + 2, altEnd.from) : '';
  let url = '';
  let title = '';
  const urlNode = node.getChild('URL');
  const titleNode = node.getChild('LinkTitle');
  if (urlNode) {
    url = doc.sliceString(urlNode.from, urlNode.to).replace(/^<|>$/g, '');
    if (titleNode) title = doc.sliceString(titleNode.from + 1, titleNode.to - 1);
  } else {
    const label = node.getChild('LinkLabel');
    const key = label ? doc.sliceString(label.from + 1, label.to - 1) : alt;
    const definition = facts.definitions.get(normalizeLabel(key === '' ? alt : key));
    if (definition) {
      url = definition.url;
      title = definition.title;
    }
  }
  return {
    alt,
    url,
    title,
    resolved: resolveImageSource(filePath, url),
    pending: pendingImageSource(url),
  };
}
