// The action strip over drawn formulas and diagrams: enlarge (a viewer
// window, or the in-page zoom view outside the program), copy as image and
// copy the source. The preview's widgets attach it to their drawings.
import { emitToast } from '../../base';
import { getLocale, translate } from '../../base/messages';
import { hasBridge, openVisualPreview, writeClipboardText } from '../../platform';
import { copyVisualImage } from './visualImage';
import { measureVisual, VisualNotReadyError } from './visualMeasure';
import { openInPageViewer } from './visualViewer';
import './visualPreview.css';

export type VisualKind = 'math' | 'mermaid';

/** What "copy source" puts on the clipboard: a fenced Mermaid block, or the TeX unchanged. */
export function visualSourceText(kind: VisualKind, source: string): string {
  if (kind === 'math') return source;
  return ['```mermaid', source.replace(/(?:\r?\n)+$/, ''), '```'].join('\n');
}

/**
 * Enlarges a drawing: outside the program in the in-page zoom view;
 * inside it, after checking that the drawing is ready, in a viewer window
 * in the page's language and colour theme.
 */
export async function enlargeVisual(
  target: HTMLElement,
  kind: VisualKind,
  source: string,
): Promise<void> {
  if (!hasBridge()) {
    openInPageViewer(target);
    return;
  }
  measureVisual(target);
  await openVisualPreview({
    kind,
    source,
    locale: getLocale(),
    theme: document.documentElement.dataset.theme === 'dark' ? 'dark' : 'light',
  });
}

function failureText(error: unknown): string {
  return translate(
    getLocale(),
    error instanceof VisualNotReadyError ? 'visual.notReady' : 'visual.failed',
  );
}

/**
 * Adds the strip to `host`: enlarge, copy image, and copy Markdown (a
 * diagram) or LaTeX (a formula). `target` is the drawing, `source` reads
 * its current text. While one action runs every button is disabled;
 * failures show "visual.notReady" for a drawing that is not ready, else
 * "visual.failed". Mouse-down, key-down and the context menu stay in the
 * strip, so the editor neither moves its cursor nor opens the source.
 */
export function attachVisualActions(
  host: HTMLElement,
  target: HTMLElement,
  source: () => string,
  kind: VisualKind,
  inline = false,
): void {
  host.classList.add('md-visual-actions-host');
  host.tabIndex = 0;
  if (inline) host.classList.add('md-visual-inline-host');

  const strip = document.createElement('span');
  strip.className = 'md-visual-actions';
  strip.contentEditable = 'false';
  strip.addEventListener('mousedown', (event) => {
    event.preventDefault();
    event.stopPropagation();
  });
  strip.addEventListener('keydown', (event) => event.stopPropagation());
  strip.addEventListener('contextmenu', (event) => {
    event.preventDefault();
    event.stopPropagation();
  });

  const buttons: HTMLButtonElement[] = [];
  const run = async (action: () => Promise<void>, successToast: boolean) => {
    buttons.forEach((b) => (b.disabled = true));
    try {
      await action();
      if (successToast) emitToast(translate(getLocale(), 'editor.code.copied'), 'success');
    } catch (error) {
      emitToast(failureText(error), 'error');
    } finally {
      buttons.forEach((b) => (b.disabled = false));
    }
  };
  const add = (key: string, action: () => Promise<void>, successToast: boolean) => {
    const element = document.createElement('button');
    element.type = 'button';
    element.dataset.i18n = key;
    element.addEventListener('click', (event) => {
      event.preventDefault();
      event.stopPropagation();
      void run(action, successToast);
    });
    buttons.push(element);
    strip.appendChild(element);
  };

  add('visual.enlarge', () => enlargeVisual(target, kind, source()), false);
  add('visual.copyImage', () => copyVisualImage(target), true);
  add(
    kind === 'mermaid' ? 'visual.copyMarkdown' : 'visual.copyLatex',
    async () => {
      measureVisual(target);
      await writeClipboardText(visualSourceText(kind, source()));
    },
    true,
  );
  host.appendChild(strip);
  translateVisualActions(host);
}

/**
 * Writes the texts of the strip on `host` (and the name of an inline
 * formula) in the current interface language: at attaching, and again when
 * the language changes while the drawing is shown.
 */
export function translateVisualActions(host: HTMLElement): void {
  const locale = getLocale();
  if (host.classList.contains('md-visual-inline-host'))
    host.setAttribute('aria-label', translate(locale, 'visual.viewer'));
  for (const button of host.querySelectorAll<HTMLElement>(
    ':scope > .md-visual-actions > button[data-i18n]',
  )) {
    const label = translate(locale, button.dataset.i18n ?? '');
    button.textContent = label;
    button.title = label;
  }
}
