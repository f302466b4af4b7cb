// The export's three operations: a Markdown document to a complete
// standalone page, to the HTML of its body, and images embedded into HTML.
import { katexStylesheet } from '../base/drawing/katexStylesheet';
import { drawDiagramsEarly, renderMermaidBlocks } from './diagrams';
import { embedImagesInHtml } from './images';
import { inlineKatexFonts } from './katexFonts';
import { renderBodyHtmlOffThread } from './offThread';
import { assembleExportPage, type PageMode } from './page';

export { embedImagesInHtml };

/**
 * The body HTML of a Markdown text: the pipeline of bodyPipeline.ts (run
 * in a worker for large texts), then each "mermaid" block drawn as SVG in
 * Mermaid's "dark" theme for the colour mode "dark" and "neutral"
 * otherwise. Rejects when the pipeline fails or Mermaid cannot be loaded;
 * a diagram Mermaid refuses stays a code block.
 */
export async function markdownToBodyHtml(markdown: string, colorMode = 'light'): Promise<string> {
  // Many diagrams are drawn on other cores while the body converts.
  const early = drawDiagramsEarly(markdown, colorMode);
  return renderMermaidBlocks(await renderBodyHtmlOffThread(markdown), colorMode, early);
}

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
  const mode: PageMode = markdownTheme === 'night' || colorMode === 'dark' ? 'dark' : 'light';
  let body = await markdownToBodyHtml(markdown, mode);
  if (embedImages) body = await embedImagesInHtml(body, documentPath, pendingImages);
  const katexCss = embedImages ? await inlineKatexFonts(katexStylesheet) : katexStylesheet;
  return assembleExportPage({ body, mode, theme: markdownTheme, locale, documentPath, katexCss });
}
