// Raw HTML in the live preview: HTML blocks drawn through the element rules
// (their source edited in place), and inline <br> and <img> tags. A block
// holding a details element with blank lines is rendered once more through
// the export's Markdown pipeline, so Markdown between the details tags
// shows as Markdown; that result goes through the element rules as well.
import { WidgetType, type EditorView } from '@codemirror/view';
import { followLink } from '../../host';
import { rebuildHtml } from '../../htmlElements';
import {
  bindMarginClicks,
  bindSourceEditing,
  makeSourceArea,
  startBlockEditing,
} from '../../blocks';
import { setBlockRange } from '../../core';
import { isWidgetRoot } from './codeBlockWidget';
import { markdownBodyRendererLoader } from '../../host';
import { pressKeepsEditorKeys } from './widgetFocus';

export { setMarkdownBodyRenderer, type MarkdownBodyRenderer } from '../../host';

const detailsTag = /<details[\s>]/i;

/** Draws an HTML block's preview; with details and a blank line, upgrades it through the Markdown pipeline. */
export function renderHtmlPreview(
  view: EditorView,
  preview: HTMLElement,
  html: string,
  filePath: string | null,
  currentSource: () => string,
): void {
  preview.replaceChildren(rebuildHtml(html, filePath));
  const loadBodyRenderer = markdownBodyRendererLoader();
  if (!detailsTag.test(html) || !/\n[ \t]*\n/.test(html) || !loadBodyRenderer) return;
  const first = preview.firstChild;
  loadBodyRenderer()
    .then((render) => render(html))
    .then((body) => {
      if (!preview.isConnected || preview.firstChild !== first || currentSource() !== html) return;
      const openStates = Array.from(preview.querySelectorAll('details')).map((d) => d.open);
      const fragment = rebuildHtml(body, filePath);
      Array.from(fragment.querySelectorAll('details')).forEach((details, index) => {
        if (index < openStates.length) details.open = openStates[index];
      });
      preview.replaceChildren(fragment);
      view.requestMeasure();
    })
    .catch(() => undefined);
}

export class HtmlBlockWidget extends WidgetType {
  constructor(
    readonly from: number,
    readonly to: number,
    readonly html: string,
    readonly filePath: string | null,
  ) {
    super();
  }
  eq(other: HtmlBlockWidget): boolean {
    return (
      other.to - other.from === this.to - this.from &&
      other.html === this.html &&
      other.filePath === this.filePath
    );
  }
  toDOM(view: EditorView): HTMLElement {
    const root = document.createElement('div');
    root.className = 'md-html-widget';
    root.dataset.filePath = this.filePath ?? '';
    const source = document.createElement('div');
    source.className = 'md-block-source';
    makeSourceArea(source, this.html);
    const preview = document.createElement('div');
    preview.className = 'md-html-preview';
    root.append(source, preview);
    setBlockRange(root, this.from, this.to);
    const filePath = this.filePath;
    const sourceNow = () => (source.textContent ?? '').replace(/\n+$/, '');
    renderHtmlPreview(view, preview, this.html, filePath, sourceNow);
    bindMarginClicks(view, root, preview);
    bindSourceEditing(view, {
      root,
      source,
      toMarkdown: (text) => text.replace(/\n+$/, ''),
      onInput: (text) =>
        renderHtmlPreview(view, preview, text.replace(/\n+$/, ''), filePath, sourceNow),
      indentOnTab: true,
    });
    preview.addEventListener('mousedown', (event) => {
      if (event.button !== 0) return;
      const target = event.target as HTMLElement;
      const link = target.closest?.('[data-html-href]');
      if ((event.ctrlKey || event.metaKey) && link) {
        event.preventDefault();
        event.stopPropagation();
        void followLink(view, link.getAttribute('data-html-href') ?? '', filePath);
        return;
      }
      // A summary opens or closes its details on the click that follows, and
      // a read-only block opens no source: neither the summary nor a link
      // keeps the keyboard, the editor does.
      if (view.state.readOnly || target.closest?.('summary')) {
        pressKeepsEditorKeys(view, event);
        return;
      }
      event.preventDefault();
      startBlockEditing(view, root, source, 'start');
    });
    preview.addEventListener('keydown', (event) => {
      const link = (event.target as HTMLElement).closest?.('[data-html-href]');
      if (event.key === 'Enter' && link) {
        event.preventDefault();
        void followLink(view, link.getAttribute('data-html-href') ?? '', filePath);
      }
    });
    const remeasure = () => view.requestMeasure();
    preview.addEventListener('toggle', remeasure, true);
    preview.addEventListener('load', remeasure, true);
    return root;
  }
  updateDOM(dom: HTMLElement, view: EditorView): boolean {
    const source = dom.querySelector<HTMLElement>('[data-block-source]');
    const preview = dom.querySelector<HTMLElement>('.md-html-preview');
    if (!source || !preview || dom.dataset.filePath !== (this.filePath ?? '')) return false;
    setBlockRange(dom, this.from, this.to);
    if (document.activeElement !== source) {
      source.textContent = this.html;
      const html = this.html;
      renderHtmlPreview(view, preview, html, this.filePath, () =>
        (source.textContent ?? '').replace(/\n+$/, ''),
      );
    }
    view.requestMeasure();
    return true;
  }
  ignoreEvent(event: Event): boolean {
    return !(event.type === 'mousedown' && isWidgetRoot(event.target, 'md-html-widget'));
  }
}

export class InlineHtmlWidget extends WidgetType {
  constructor(
    readonly raw: string,
    readonly tag: 'br' | 'img',
    readonly filePath: string | null,
  ) {
    super();
  }
  eq(other: InlineHtmlWidget): boolean {
    return other.raw === this.raw && other.tag === this.tag && other.filePath === this.filePath;
  }
  get lineBreaks(): number {
    return this.tag === 'br' ? 1 : 0;
  }
  toDOM(view: EditorView): HTMLElement {
    if (this.tag === 'br') {
      const br = document.createElement('br');
      br.className = 'md-html-break';
      return br;
    }
    const span = document.createElement('span');
    span.className = 'md-image-inline';
    const fragment = rebuildHtml(this.raw, this.filePath);
    const image = fragment.querySelector('img') ?? document.createElement('img');
    image.addEventListener('load', () => view.requestMeasure());
    span.appendChild(image);
    return span;
  }
  ignoreEvent(): boolean {
    return this.tag === 'br';
  }
}
