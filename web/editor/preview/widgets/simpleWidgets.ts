// The small widgets of the live preview: rules, short texts (entities,
// footnote numbers), the front matter box and link or footnote definitions.
import { currentDrawGeneration } from './drawGeneration';
import { WidgetType, type EditorView } from '@codemirror/view';
import {
  bindClickToCaret,
  bindMarginClicks,
  bindSourceEditing,
  makeSelectableBlock,
  makeSourceArea,
  startBlockEditing,
} from '../../blocks';
import { setBlockRange } from '../../core';
import { isWidgetRoot } from './codeBlockWidget';

export class HorizontalRuleWidget extends WidgetType {
  constructor(
    readonly from: number,
    readonly to: number,
  ) {
    super();
  }
  eq(other: HorizontalRuleWidget): boolean {
    return other.to - other.from === this.to - this.from;
  }
  toDOM(view: EditorView): HTMLElement {
    const root = document.createElement('div');
    root.className = 'md-hr-widget';
    // The block takes the focus to be selected; a focusable separator would
    // be a splitter with a value, so the drawn line is the separator.
    const line = document.createElement('span');
    line.className = 'md-hr-line';
    line.setAttribute('role', 'separator');
    root.appendChild(line);
    setBlockRange(root, this.from, this.to);
    bindMarginClicks(view, root, line);
    makeSelectableBlock(view, root);
    return root;
  }
  updateDOM(dom: HTMLElement): boolean {
    setBlockRange(dom, this.from, this.to);
    return true;
  }
  ignoreEvent(): boolean {
    return true;
  }
}

export class TextWidget extends WidgetType {
  constructor(
    readonly from: number,
    readonly to: number,
    readonly text: string,
    readonly className: string,
    readonly tag = 'span',
  ) {
    super();
  }
  eq(other: TextWidget): boolean {
    return (
      other.to - other.from === this.to - this.from &&
      other.text === this.text &&
      other.className === this.className &&
      other.tag === this.tag
    );
  }
  toDOM(view: EditorView): HTMLElement {
    const element = document.createElement(this.tag);
    element.className = this.className;
    element.textContent = this.text;
    setBlockRange(element, this.from, this.to);
    bindClickToCaret(view, element);
    return element;
  }
  ignoreEvent(): boolean {
    return true;
  }
}

/** Lines of a front matter body without trailing line feeds, between "---" lines. */
export function frontMatterMarkdown(body: string): string {
  return `---\n${body.replace(/\n+$/, '')}\n---`;
}

export class FrontMatterWidget extends WidgetType {
  constructor(
    readonly from: number,
    readonly to: number,
    readonly body: string,
  ) {
    super();
  }
  eq(other: FrontMatterWidget): boolean {
    return other.to - other.from === this.to - this.from && other.body === this.body;
  }
  toDOM(view: EditorView): HTMLElement {
    const root = document.createElement('div');
    root.className = 'md-frontmatter-widget';
    const box = document.createElement('div');
    box.className = 'md-frontmatter-box';
    const label = document.createElement('div');
    label.className = 'md-frontmatter-label';
    label.contentEditable = 'false';
    label.textContent = 'YAML Front Matter';
    const source = document.createElement('div');
    source.className = 'md-block-source md-frontmatter-source';
    makeSourceArea(source, this.body);
    box.append(label, source);
    root.appendChild(box);
    setBlockRange(root, this.from, this.to);
    bindMarginClicks(view, root, box);
    bindSourceEditing(view, { root, source, toMarkdown: frontMatterMarkdown, indentOnTab: true });
    box.addEventListener('mousedown', (event) => {
      if (source.contains(event.target as Node)) return;
      event.preventDefault();
      startBlockEditing(view, root, source, 'end');
    });
    return root;
  }
  updateDOM(dom: HTMLElement): boolean {
    const source = dom.querySelector<HTMLElement>('[data-block-source]');
    if (!source) return false;
    setBlockRange(dom, this.from, this.to);
    if (document.activeElement !== source && source.textContent !== this.body)
      source.textContent = this.body;
    return true;
  }
  ignoreEvent(event: Event): boolean {
    return !(event.type === 'mousedown' && isWidgetRoot(event.target, 'md-frontmatter-widget'));
  }
}

export type MetadataKind = 'reference' | 'footnote';

export class MetadataWidget extends WidgetType {
  /** Drawn again after a refresh (language or theme changed). */
  readonly generation = currentDrawGeneration();

  constructor(
    readonly from: number,
    readonly to: number,
    readonly sourceText: string,
    readonly previewText: string,
    readonly kind: MetadataKind,
  ) {
    super();
  }
  eq(other: MetadataWidget): boolean {
    return (
      other.generation === this.generation &&
      other.to - other.from === this.to - this.from &&
      other.sourceText === this.sourceText &&
      other.previewText === this.previewText &&
      other.kind === this.kind
    );
  }
  toDOM(view: EditorView): HTMLElement {
    const root = document.createElement('div');
    root.className = `md-metadata-widget md-metadata-${this.kind}`;
    const source = document.createElement('div');
    source.className = 'md-block-source';
    makeSourceArea(source, this.sourceText);
    const preview = document.createElement('div');
    preview.className = 'md-metadata-preview';
    preview.textContent = this.previewText;
    root.append(source, preview);
    setBlockRange(root, this.from, this.to);
    bindMarginClicks(view, root, preview);
    bindSourceEditing(view, {
      root,
      source,
      toMarkdown: (text) => text.replace(/\n+$/, ''),
      indentOnTab: false,
      lineAboveOnEnterAtStart: true,
    });
    preview.addEventListener('mousedown', (event) => {
      event.preventDefault();
      startBlockEditing(view, root, source, 'start');
    });
    return root;
  }
  updateDOM(dom: HTMLElement): boolean {
    const source = dom.querySelector<HTMLElement>('[data-block-source]');
    const preview = dom.querySelector<HTMLElement>('.md-metadata-preview');
    if (!source || !preview || !dom.classList.contains(`md-metadata-${this.kind}`)) return false;
    setBlockRange(dom, this.from, this.to);
    if (document.activeElement !== source && source.textContent !== this.sourceText)
      source.textContent = this.sourceText;
    preview.textContent = this.previewText;
    return true;
  }
  ignoreEvent(event: Event): boolean {
    return !(event.type === 'mousedown' && isWidgetRoot(event.target, 'md-metadata-widget'));
  }
}
