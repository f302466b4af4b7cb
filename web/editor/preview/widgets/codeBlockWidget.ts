// The code block widget: the highlighted code with line numbers, a copy
// button and a language picker; the code itself is the source area and is
// edited in place. The highlighter is loaded when the first block in one
// of its languages is drawn; until then the code shows plain in its frame.
import { currentDrawGeneration } from './drawGeneration';
import { WidgetType, type EditorView } from '@codemirror/view';
import { getLocale, translate } from '../../../base/messages';
import {
  bindMarginClicks,
  bindSourceEditing,
  caretOffset,
  makeSourceArea,
  replaceBlock,
  setCaretOffset,
  sourceText,
} from '../../blocks';
import { setBlockRange } from '../../core';
import {
  closedByTypedFence,
  fencedBlock,
  indentedBlock,
  withLanguage,
  type CodeFence,
} from './codeFence';
import { codeLanguageNames, codeLanguages, normalizeCodeLanguage } from './codeLanguages';
import { highlighterOnDemand, isHighlightedLanguage } from './drawingModules';
import { handKeyBack, handKeysBackFrom } from './widgetFocus';

const highlightCache = new Map<string, string>();
const highlightCacheSize = 400;

function escapeHtml(text: string): string {
  return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
}

/**
 * highlight.js's HTML for the code (cached by language and text), or null
 * when the language is unknown or the highlighter is still loading (asking
 * starts its load).
 */
export function highlightedHtml(code: string, language: string): string | null {
  if (!isHighlightedLanguage(language)) return null;
  const hljs = highlighterOnDemand.get();
  if (!hljs?.getLanguage(language)) return null;
  const key = `${language}\u0000${code}`;
  const cached = highlightCache.get(key);
  if (cached !== undefined) return cached;
  let html: string;
  try {
    html = hljs.highlight(code, { language, ignoreIllegals: true }).value;
  } catch {
    html = escapeHtml(code);
  }
  if (highlightCache.size >= highlightCacheSize) {
    highlightCache.delete(highlightCache.keys().next().value as string);
  }
  highlightCache.set(key, html);
  return html;
}

/**
 * The code's HTML (highlight.js's, or escaped text) cut into one block
 * element per line, each keeping its line feed as text: a key typed in a
 * line then lays out that line again, not the whole block, and the text of
 * the element is the code as it was. A highlight span across a line feed is
 * closed at the line's end and opened again on the next line.
 */
export function codeLinesHtml(html: string): string {
  const open: string[] = [];
  let out = '<span class="md-code-line">';
  for (const [token] of html.matchAll(/<span[^>]*>|<\/span>|[^<]+/g)) {
    if (token.startsWith('</')) {
      open.pop();
      out += token;
    } else if (token.startsWith('<')) {
      open.push(token);
      out += token;
    } else {
      const parts = token.split('\n');
      out += parts[0];
      for (const part of parts.slice(1)) {
        out += '\n' + '</span>'.repeat(open.length) + '</span><span class="md-code-line">';
        out += open.join('') + part;
      }
    }
  }
  // An empty last line needs no element: the caret stands on it after the
  // line feed above (and the end break gives it its height).
  return (out + '</span>').replace(/<span class="md-code-line"><\/span>$/, '');
}

/**
 * Whether the line the caret is in, and the one above it, still hold one
 * line each. The browser may join or split lines inside a line element
 * (Backspace at a line's start deletes the line feed above, not the
 * element): the code's text is right, but it shows on the wrong lines
 * until it is drawn again.
 */
function caretLinesWhole(element: HTMLElement): boolean {
  const focus = element.ownerDocument.getSelection()?.focusNode ?? null;
  const at = focus instanceof Element ? focus : (focus?.parentElement ?? null);
  const line = at?.closest('.md-code-line');
  if (!line || !element.contains(line)) return false;
  const whole = (candidate: Element | null, last: boolean) => {
    if (!candidate?.classList.contains('md-code-line')) return true;
    const text = candidate.textContent ?? '';
    const feed = text.indexOf('\n');
    return last ? feed === -1 : feed === text.length - 1;
  };
  const last = !line.nextElementSibling?.classList.contains('md-code-line');
  return (
    whole(line, last && !(line.textContent ?? '').endsWith('\n')) &&
    whole(line.previousElementSibling, false)
  );
}

/** Draws the code into its element (highlighted when the language is known), keeping the caret. */
export function highlightCode(element: HTMLElement, code: string, language: string): void {
  const focused = element.ownerDocument.activeElement === element;
  const caret = focused ? caretOffset(element) : null;
  const html = highlightedHtml(code, language);
  element.innerHTML = codeLinesHtml(html ?? escapeHtml(code));
  element.className = html !== null ? `hljs language-${language}` : 'hljs';
  if (code === '' || code.endsWith('\n')) {
    const end = element.ownerDocument.createElement('br');
    end.setAttribute('data-code-end', '');
    element.appendChild(end);
  }
  if (caret !== null) setCaretOffset(element, caret);
}

/**
 * How long typing in a block's source pauses before the block is written
 * back to the document (code and formulas) and code highlighted again.
 */
export const typingPauseMs = 200;

/**
 * Whether a code element being typed in must be drawn at once rather than
 * after the typing pauses: its highlighting was wiped (a key that rewrites
 * the whole text, as Enter and paste do, leaves it plain), or its text ends
 * in a line break without the element that lets the caret stand on the
 * empty last line. Otherwise the browser has put the typed character into
 * the drawn text, which shows it at once; only its colours wait.
 */
function needsDrawingNow(element: HTMLElement, code: string): boolean {
  const end = element.lastElementChild?.hasAttribute('data-code-end') ?? false;
  if ((code === '' || code.endsWith('\n')) !== end) return true;
  return code !== '' && !caretLinesWhole(element);
}

function languageLabel(language: string): string {
  if (language === '') return translate(getLocale(), 'editor.code.plainText');
  return codeLanguageNames[language] ?? language;
}

function writeGutter(gutter: HTMLElement, code: string): void {
  const count = code.split('\n').length;
  const text = Array.from({ length: count }, (_, i) => String(i + 1)).join('\n');
  if (gutter.textContent !== text) gutter.textContent = text;
}

function fillLanguages(select: HTMLSelectElement, language: string): void {
  const wanted = codeLanguages.includes(language) ? codeLanguages : [...codeLanguages, language];
  if (select.options.length !== wanted.length) {
    select.textContent = '';
    for (const id of wanted) {
      const option = select.ownerDocument.createElement('option');
      option.value = id;
      option.textContent = languageLabel(id);
      select.appendChild(option);
    }
  }
  if (select.value !== language) select.value = language;
}

/**
 * Writes the block's interface texts in the current language: the copy
 * button (unless it is showing its "copied" notice), the picker's name and
 * its entry for no language (the other entries are language names).
 */
function translateCodeBlock(root: HTMLElement): void {
  const locale = getLocale();
  const copy = root.querySelector<HTMLElement>('.md-codeblock-copy');
  if (copy && copy.dataset.copied !== '1') copy.textContent = translate(locale, 'editor.code.copy');
  const select = root.querySelector<HTMLSelectElement>('select.md-codeblock-lang');
  select?.setAttribute('aria-label', translate(locale, 'editor.code.language'));
  const plain = select?.querySelector('option[value=""]');
  if (plain) plain.textContent = languageLabel('');
}

/**
 * The height the default theme draws a code block at: its frame (header,
 * padding, margins) and each line of code. Used as the view's estimate for
 * a block it has not drawn yet; without one the view counts a block of
 * hundreds of lines as one line of text, so the document's height is far
 * off until the block is drawn and measured, and every block coming into
 * view shifts the text below it and moves the viewport again.
 */
const codeFrameHeight = 64;
const codeLineHeight = 18;

/** The number of lines of `code` (an empty code is one line). */
function lineCount(code: string): number {
  let count = 1;
  for (let at = code.indexOf('\n'); at !== -1; at = code.indexOf('\n', at + 1)) count++;
  return count;
}

export class CodeBlockWidget extends WidgetType {
  /** Drawn again after a refresh (language or theme changed). */
  readonly generation = currentDrawGeneration();
  /** Drawn plain while the highlighter loads: drawn again once it has arrived. */
  readonly waiting: boolean;

  constructor(
    readonly from: number,
    readonly to: number,
    readonly code: string,
    /** The info string's first word as written (not normalised). */
    readonly lang: string,
    readonly indented: boolean,
    readonly fence: CodeFence,
  ) {
    super();
    this.waiting = isHighlightedLanguage(this.language) && highlighterOnDemand.get() === null;
  }

  get language(): string {
    return normalizeCodeLanguage(this.lang);
  }

  /** The block's height as drawn in the default theme, before it is measured. */
  get estimatedHeight(): number {
    return codeFrameHeight + lineCount(this.code) * codeLineHeight;
  }

  eq(other: CodeBlockWidget): boolean {
    return (
      other.generation === this.generation &&
      other.to - other.from === this.to - this.from &&
      other.code === this.code &&
      other.lang === this.lang &&
      other.indented === this.indented &&
      other.fence.info === this.fence.info &&
      other.waiting === this.waiting
    );
  }

  /** The block's Markdown for a code text, with `language` replacing the info's first word when given. */
  toMarkdown(code: string, language?: string): string {
    if (this.indented && language === undefined) return indentedBlock(code);
    const fence = this.indented ? { char: '`', length: 3, info: '' } : this.fence;
    const info = language === undefined ? fence.info : withLanguage(fence.info, language);
    return fencedBlock(code, { ...fence, info });
  }

  toDOM(view: EditorView): HTMLElement {
    const doc = view.dom.ownerDocument;
    const root = doc.createElement('div');
    root.className = 'md-codeblock-widget';
    const box = doc.createElement('div');
    box.className = 'md-codeblock-box';
    const gutter = doc.createElement('div');
    gutter.className = 'md-codeblock-gutter';
    gutter.contentEditable = 'false';
    const pre = doc.createElement('pre');
    const code = doc.createElement('code');
    makeSourceArea(code, '');
    pre.appendChild(code);
    const header = doc.createElement('div');
    header.className = 'md-codeblock-header';
    header.contentEditable = 'false';
    const copy = doc.createElement('button');
    copy.type = 'button';
    copy.className = 'md-codeblock-copy';
    copy.textContent = translate(getLocale(), 'editor.code.copy');
    header.appendChild(copy);
    const control = doc.createElement('div');
    control.className = 'md-codeblock-language-control';
    control.contentEditable = 'false';
    const select = doc.createElement('select');
    select.className = 'md-codeblock-lang';
    select.setAttribute('aria-label', translate(getLocale(), 'editor.code.language'));
    const label = doc.createElement('span');
    label.className = 'md-codeblock-language-label';
    control.append(select, label);
    box.append(gutter, pre, header, control);
    root.appendChild(box);

    // The element outlives this widget: a later, equal block reuses it and
    // takes over through setCodeWidget, so the listeners read `widget`.
    // eslint-disable-next-line @typescript-eslint/no-this-alias
    let widget: CodeBlockWidget = this;
    (root as WidgetElement).codeWidget = () => widget;
    (root as WidgetElement).setCodeWidget = (next: CodeBlockWidget) => {
      widget = next;
    };
    this.fill(root, true);

    bindMarginClicks(view, root, box);
    // In a read-only document the code takes the focus only to be selected
    // and copied; the keys that leave a source still leave it (the source's
    // own handling, next, swallows every other key there).
    code.addEventListener('keydown', (event) => {
      if (view.state.readOnly) handKeyBack(view, root, event);
    });
    // The fence the block had when its code took the focus: a fence typed
    // into the code lengthens the block's own fence at each write-back, and
    // the typed line closes the block only when it would have closed it as
    // it was (so a block whose code already ends in a shorter fence line,
    // under a longer fence, keeps that line).
    let fenceWhenEntered = this.fence;
    code.addEventListener('focus', () => {
      fenceWhenEntered = widget.fence;
    });
    // Highlighting the whole block again costs far more than the key that
    // changed it (highlight.js over every line, then every line's elements
    // drawn anew), so while typing goes on it waits for a pause.
    let rehighlight = 0;
    const highlightLater = () => {
      clearTimeout(rehighlight);
      rehighlight = window.setTimeout(() => {
        rehighlight = 0;
        if (code.isConnected) highlightCode(code, sourceText(code), widget.language);
      }, typingPauseMs);
    };
    bindSourceEditing(view, {
      root,
      source: code,
      toMarkdown: (text) => widget.toMarkdown(text),
      onInput: (text) => {
        if (needsDrawingNow(code, text)) {
          clearTimeout(rehighlight);
          highlightCode(code, text, widget.language);
        } else highlightLater();
        writeGutter(gutter, text);
      },
      codeBlock: true,
      writeBackPauseMs: typingPauseMs,
      redrawFromDocument: () => {
        if (sourceText(code) === widget.code) return;
        clearTimeout(rehighlight);
        highlightCode(code, widget.code, widget.language);
        writeGutter(gutter, widget.code);
      },
      closingFence: (text) => {
        const closed = widget.indented ? null : closedByTypedFence(text, fenceWhenEntered);
        return closed && { code: closed.code, markdown: fencedBlock(closed.code, closed.fence) };
      },
    });
    select.addEventListener('mousedown', (event) => event.stopPropagation());
    handKeysBackFrom(view, root, select);
    select.addEventListener('change', () => {
      if (view.state.readOnly) {
        select.value = widget.language;
        return;
      }
      replaceBlock(
        view,
        root,
        widget.toMarkdown(sourceText(code), select.value),
        'input.codeblock',
      );
      view.focus();
    });
    copy.addEventListener('mousedown', (event) => {
      event.preventDefault();
      event.stopPropagation();
    });
    copy.addEventListener('click', () => {
      const text = sourceText(code) || widget.code;
      navigator.clipboard?.writeText(text).catch(() => undefined);
      copy.textContent = translate(getLocale(), 'editor.code.copied');
      copy.dataset.copied = '1';
      setTimeout(() => {
        delete copy.dataset.copied;
        copy.textContent = translate(getLocale(), 'editor.code.copy');
      }, 1200);
    });
    root.addEventListener('mousedown', (event) => {
      const target = event.target as Node;
      const inCode = code.contains(target);
      const inHeader = header.contains(target) || control.contains(target);
      if (view.state.readOnly) {
        if (!inCode && !inHeader) event.preventDefault();
        return;
      }
      if (event.button !== 0 || target === root || inCode || inHeader) return;
      if (box.contains(target)) {
        event.preventDefault();
        root.classList.add('md-block--editing');
        code.focus({ preventScroll: true });
        setCaretOffset(code, sourceText(code).length);
      }
    });
    return root;
  }

  /** Writes this widget's fields into a drawn element. */
  private fill(root: HTMLElement, fresh: boolean): boolean {
    const code = root.querySelector<HTMLElement>('code[data-block-source]');
    const select = root.querySelector<HTMLSelectElement>('select.md-codeblock-lang');
    const gutter = root.querySelector<HTMLElement>('.md-codeblock-gutter');
    const label = root.querySelector<HTMLElement>('.md-codeblock-language-label');
    if (!code || !select || !gutter || !label) return false;
    // Each key typed in the code writes the block back, and the new widget
    // fills the element it took over: only what changed is written, since
    // every write makes the browser style and lay the block out again.
    if (root.dataset.blockFrom !== String(this.from) || root.dataset.blockTo !== String(this.to))
      setBlockRange(root, this.from, this.to);
    const language = this.language;
    const labelText = languageLabel(language);
    if (label.textContent !== labelText) label.textContent = labelText;
    fillLanguages(select, language);
    translateCodeBlock(root);
    const focused = root.ownerDocument.activeElement === code;
    if (
      fresh ||
      (!focused && (sourceText(code) !== this.code || code.dataset.language !== language))
    ) {
      // Code being typed in keeps what was typed: it is written back only
      // once typing pauses, and the block's own code is older until then.
      const shown = focused ? sourceText(code) : this.code;
      highlightCode(code, shown, language);
      writeGutter(gutter, shown);
    }
    if (code.dataset.language !== language) code.dataset.language = language;
    return true;
  }

  updateDOM(dom: HTMLElement): boolean {
    const element = dom as WidgetElement;
    const highlighterArrived = element.codeWidget?.().waiting === true && !this.waiting;
    if (!element.setCodeWidget || !this.fill(dom, highlighterArrived)) return false;
    element.setCodeWidget(this);
    return true;
  }

  ignoreEvent(event: Event): boolean {
    return !(event.type === 'mousedown' && isWidgetRoot(event.target, 'md-codeblock-widget'));
  }
}

/** Whether an event hit a widget's root itself (its margin), which the editor handles. */
export function isWidgetRoot(target: EventTarget | null, className: string): boolean {
  return target instanceof HTMLElement && target.classList.contains(className);
}

interface WidgetElement extends HTMLElement {
  codeWidget?: () => CodeBlockWidget;
  setCodeWidget?: (next: CodeBlockWidget) => void;
}
