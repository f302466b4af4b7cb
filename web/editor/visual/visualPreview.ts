// The viewer window's page: it asks the back end what to show, draws the one
// diagram or formula off screen in the requesting page's language and
// theme, and shows its copy in the zoom view filling the window. It loads
// KaTeX (with its stylesheet) or Mermaid, never the application or the
// editor, renders once and keeps the view until the window closes.
import { translate, langAttribute, type Locale } from '../../base/messages';
import { getCurrentWindow, getVisualPreview } from '../../platform';
import { katexStylesheet } from '../../base/drawing/katexStylesheet';
import { loadMermaid } from '../../base/drawing';
import { openInPageViewer, type VisualWindowActions } from './visualViewer';
import './visualPreview.css';

export { openInPageViewer } from './visualViewer';

/** Steps of the viewer's start, on its performance timeline (read by the benchmark). */
export const viewerMarks = {
  data: 'vorlane:viewer:data',
  drawn: 'vorlane:viewer:drawn',
} as const;

/**
 * Mermaid's text limit (its default, which a diagram's own settings cannot
 * change). Past it Mermaid draws a box saying so instead of failing; the
 * viewer shows its failure text instead.
 */
export const mermaidMaxTextSize = 50_000;

/** The diagram id the viewer draws under. */
const diagramId = 'native-diagram';

function addKatexStylesheet(): void {
  if (document.head.querySelector('style[data-vorlane="katex"]')) return;
  const style = document.createElement('style');
  style.dataset.vorlane = 'katex';
  style.textContent = katexStylesheet;
  document.head.appendChild(style);
}

async function draw(into: HTMLElement, kind: string, source: string, dark: boolean): Promise<void> {
  if (kind === 'mermaid') {
    if (source.length > mermaidMaxTextSize) throw new Error('the diagram is too large to draw');
    const mermaid = await loadMermaid(dark ? 'dark' : 'default');
    const { svg } = await mermaid.render(diagramId, source);
    into.innerHTML = svg;
    return;
  }
  const { default: katex } = await import('katex');
  addKatexStylesheet();
  into.innerHTML = katex.renderToString(source, {
    displayMode: true,
    throwOnError: true,
    trust: false,
  });
}

/** The window's close, full screen toggle and Escape (leave full screen, else close). */
function windowActions(locale: Locale): VisualWindowActions {
  const current = getCurrentWindow();
  return {
    locale,
    close: () => current.close(),
    fullscreen: async () => current.setFullscreen(!(await current.isFullscreen())),
    escape: async () => {
      if (await current.isFullscreen()) await current.setFullscreen(false);
      else await current.close();
    },
  };
}

/**
 * The viewer page's entry. Any failure on the way (no stored data, a
 * Mermaid or TeX error, a drawing that is not ready) leaves the text of
 * "visual.failed" in the page, in the language known by then (Chinese
 * before the data is read).
 */
export async function bootstrapVisualPreview(): Promise<void> {
  let locale: Locale = 'zh';
  const root = document.getElementById('root') ?? document.body;
  root.textContent = 'Loading\u2026';
  try {
    const data = await getVisualPreview();
    performance.mark?.(viewerMarks.data);
    locale = data.locale === 'en' ? 'en' : 'zh';
    document.documentElement.lang = langAttribute(locale);
    document.documentElement.dataset.theme = data.theme;
    const drawing = document.createElement('div');
    root.replaceChildren(drawing);
    root.classList.add('visual-preview-source');
    await draw(drawing, data.kind, data.source, data.theme === 'dark');
    performance.mark?.(viewerMarks.drawn);
    await document.fonts?.ready;
    openInPageViewer(drawing, windowActions(locale));
  } catch {
    root.classList.remove('visual-preview-source');
    root.textContent = translate(locale, 'visual.failed');
    root.classList.add('visual-preview-error');
  }
}
