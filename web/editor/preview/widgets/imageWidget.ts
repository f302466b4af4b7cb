// Images of the live preview: a whole-line image as a selectable figure
// (double-click or Enter opens the image dialog), an image inside text as an
// inline picture that puts the caret into its Markdown when clicked.
import { WidgetType, type EditorView } from '@codemirror/view';
import { currentDrawGeneration } from './drawGeneration';
import { getLocale, translate } from '../../../base/messages';
import { pickImage } from '../../host';
import { assetUrl } from '../../host';
import {
  bindClickToCaret,
  bindMarginClicks,
  makeSelectableBlock,
  replaceBlock,
} from '../../blocks';
import { setBlockRange } from '../../core';

/** The URL an image element loads: pending image, web or data URL, else the local file through the asset protocol. */
export function imageElementSource(resolved: string, pendingUrl: string | null): string {
  if (pendingUrl) return pendingUrl;
  if (/^(https?:|data:)/i.test(resolved)) return resolved;
  return assetUrl(resolved) ?? resolved;
}

export class ImageWidget extends WidgetType {
  /** Drawn again after a refresh (its hint and load message speak the interface language). */
  readonly generation = currentDrawGeneration();

  constructor(
    readonly from: number,
    readonly to: number,
    readonly src: string,
    readonly alt: string,
    readonly resolved: string,
    readonly inline: boolean,
    readonly title: string,
    readonly pendingUrl: string | null,
  ) {
    super();
  }
  eq(other: ImageWidget): boolean {
    return (
      other.generation === this.generation &&
      other.to - other.from === this.to - this.from &&
      other.src === this.src &&
      other.alt === this.alt &&
      other.resolved === this.resolved &&
      other.inline === this.inline &&
      other.title === this.title &&
      other.pendingUrl === this.pendingUrl
    );
  }
  toDOM(view: EditorView): HTMLElement {
    const root = document.createElement(this.inline ? 'span' : 'figure');
    root.className = this.inline ? 'md-image-inline' : 'md-image-widget';
    const image = document.createElement('img');
    image.alt = this.alt;
    if (this.title) image.title = this.title;
    image.loading = 'lazy';
    image.draggable = false;
    image.addEventListener('load', () => view.requestMeasure());
    image.addEventListener('error', () => {
      image.style.display = 'none';
      const error = document.createElement('span');
      error.className = 'md-image-error';
      error.textContent = translate(getLocale(), 'editor.image.loadFailed', { path: this.src });
      root.insertBefore(error, image.nextSibling);
      view.requestMeasure();
    });
    image.src = imageElementSource(this.resolved, this.pendingUrl);
    root.appendChild(image);
    setBlockRange(root, this.from, this.to);
    if (this.inline) {
      bindClickToCaret(view, root);
      return root;
    }
    const hint = document.createElement('span');
    hint.className = 'md-image-path-hint';
    hint.setAttribute('aria-hidden', 'true');
    hint.textContent = translate(getLocale(), 'editor.image.editHint', { path: this.src });
    root.appendChild(hint);
    bindMarginClicks(view, root, image);
    makeSelectableBlock(view, root, () => {
      void pickImage(this.alt, this.src).then((choice) => {
        if (!choice || choice.path.trim() === '') return;
        const title = this.title ? ` "${this.title}"` : '';
        replaceBlock(view, root, `![${choice.alt}](${choice.path.trim()}${title})`, 'input.block');
        view.focus();
      });
    });
    return root;
  }
  ignoreEvent(): boolean {
    return true;
  }
}
