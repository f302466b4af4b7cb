// The export's operations: a Markdown document to a complete standalone
// page (whole, or written piece by piece as it is made), to the HTML of its
// body, images embedded into HTML, and the diagram drawing got ready ahead
// of an export.
import type { PageWriter } from '../base';
import { katexStylesheet } from '../base/drawing/katexStylesheet';
import {
  drawDiagramsEarly,
  drawnPiece,
  prepareDiagramFrame,
  renderMermaidBlocks,
} from './diagrams';
import { embedImagesInHtml } from './images';
import { inlineKatexFonts } from './katexFonts';
import { renderBodyHtmlOffThread, renderBodyInPiecesOffThread } from './offThread';
import { exportPageHead, exportPageTail, type PageMode } from './page';

export { embedImagesInHtml };

/**
 * The body HTML of a Markdown text: the pipeline of bodyPipeline.ts (run
 * in a worker for large texts), then each "mermaid" block drawn as SVG in
 * Mermaid's "dark" theme for the colour mode "dark" and "neutral"
 * otherwise. Rejects when the pipeline fails or Mermaid cannot be loaded;
 * a diagram Mermaid refuses stays a code block.
 */
export async function markdownToBodyHtml(markdown: string, colorMode = 'light'): Promise<string> {
  // The diagrams are drawn while the body converts.
  const early = drawDiagramsEarly(markdown, colorMode);
  return renderMermaidBlocks(await renderBodyHtmlOffThread(markdown), colorMode, early);
}

/** The colour mode of the exported page: dark for the "night" theme whatever the window's. */
function pageMode(colorMode: string, markdownTheme: string): PageMode {
  return markdownTheme === 'night' || colorMode === 'dark' ? 'dark' : 'light';
}

/**
 * Gets ready what an export of `markdown` in these themes will draw its
 * diagrams with, while the caller waits for something else (the save
 * dialog): see `prepareDiagramFrame`.
 */
export function prepareDiagrams(markdown: string, colorMode: string, markdownTheme: string): void {
  prepareDiagramFrame(markdown, pageMode(colorMode, markdownTheme));
}

/**
 * A body text that may hold a diagram block: the class the serialiser
 * writes on a "mermaid" block's code, in any letter case (as the diagram
 * step looks for it).
 */
const mayHoldDiagram = /language-mermaid/i;

/**
 * The complete exported page of a Markdown text. The theme "night" makes
 * the page dark whatever the colour mode. With `embedImages`, images become
 * data URLs (pending images first, then local files next to the document)
 * and KaTeX's fonts are inlined; without it the page keeps their URLs.
 */
export async function markdownToHtml(
  markdown: string,
  colorMode: string,
  locale = 'zh',
  documentPath?: string | null,
  embedImages = false,
  markdownTheme = 'github',
  pendingImages: Readonly<Record<string, string>> = {},
): Promise<string> {
  let parts: string[] = [];
  await writeHtmlPage(
    markdown,
    colorMode,
    locale,
    documentPath,
    embedImages,
    markdownTheme,
    pendingImages,
    {
      write: async (text) => void parts.push(text),
      restart: async () => void (parts = []),
    },
  );
  return parts.join('');
}

/**
 * The page of `markdownToHtml`, written to `out` as it is made: the head,
 * the body piece by piece as the worker converts it (images embedded in
 * each piece), then the end. The diagrams are begun before the body
 * converts (many on other cores, a few in the page's frame), and a piece
 * holding only those is written once they are drawn. From the first piece
 * holding another diagram (or where the drawing failed) on, the rest of the body is kept and its diagrams drawn at
 * once, as `markdownToBodyHtml` draws them, before it is written. Rejects with the
 * pipeline's failure or the first failed write, after which nothing more
 * is written.
 */
export async function writeHtmlPage(
  markdown: string,
  colorMode: string,
  locale: string,
  documentPath: string | null | undefined,
  embedImages: boolean,
  markdownTheme: string,
  pendingImages: Readonly<Record<string, string>>,
  out: PageWriter,
): Promise<void> {
  const mode = pageMode(colorMode, markdownTheme);
  // The diagrams are drawn while the body converts (many on other cores),
  // and the body is converted while KaTeX's fonts are fetched for the head.
  const early = drawDiagramsEarly(markdown, mode);
  const head = (async () => {
    const katexCss = embedImages ? await inlineKatexFonts(katexStylesheet) : katexStylesheet;
    return exportPageHead({ mode, theme: markdownTheme, locale, documentPath, katexCss });
  })();
  // Awaited before anything is written; a failure is seen there.
  head.catch(() => undefined);
  let headWritten: Promise<void> | null = null;
  const writeHead = () => (headWritten ??= head.then((text) => out.write(text)));
  const localReads = new Map<string, string | null>();
  const embed = async (html: string) =>
    embedImages ? embedImagesInHtml(html, documentPath, pendingImages, localReads) : html;
  /** The body from the first piece that may hold a diagram on; null before it. */
  let withDiagrams: string[] | null = null;
  await renderBodyInPiecesOffThread(
    markdown,
    {
      piece: async (html) => {
        await writeHead();
        if (withDiagrams === null && mayHoldDiagram.test(html)) {
          // Drawn as soon as the views have drawn its diagrams, while the
          // rest is converted and drawn.
          const drawn = early && (await drawnPiece(html, early));
          if (typeof drawn === 'string') return out.write(await embed(drawn));
          withDiagrams = [];
        }
        if (withDiagrams) withDiagrams.push(html);
        else await out.write(await embed(html));
      },
      restart: async () => {
        withDiagrams = null;
        await writeHead();
        await out.restart();
        headWritten = null;
        await writeHead();
      },
    },
    // The diagram views take the other cores: one worker converts the body.
    early?.inViews ? 1 : undefined,
  );
  await writeHead();
  if (withDiagrams !== null) {
    const rest: string[] = withDiagrams;
    withDiagrams = null;
    await out.write(await embed(await renderMermaidBlocks(rest.join(''), mode, early)));
  }
  await out.write(exportPageTail);
}
