// The two export commands of the menus. The export pipeline (Markdown to a
// standalone HTML page) is its own module, loaded on first use; until it is
// registered the commands say plainly that export is not available.
import { getMarkdownTheme } from '../settings/markdownThemes';
import { getResolvedColorTheme } from '../settings/colorTheme';
import { emitToast, errorMessage } from '../base/toast';
import { pendingImagesAsDataUrls } from '../workspace/assets';
import { useDocumentStore } from '../workspace/documentStore';
import { writeFileTracked } from '../workspace/documentIo/pendingWrites';
import { pickHtmlSavePath, pickPdfSavePath } from '../workspace/fileDialogs';
import { exportPdf as printToPdf } from '../platform';
import { getLocale, translate, type Locale } from '../base/messages';

/** The part of the export module these commands use. */
export interface ExportPipeline {
  markdownToHtml(
    markdown: string,
    theme: 'light' | 'dark',
    locale: Locale,
    path: string | null,
    embed: boolean,
    markdownTheme: string,
    images: Record<string, string>,
  ): Promise<string>;
}

let loadPipeline: (() => Promise<ExportPipeline>) | null = null;

/** Registers the loader of the export module (the export feature calls this). */
export function registerExportPipeline(loader: (() => Promise<ExportPipeline>) | null): void {
  loadPipeline = loader;
}

/** The proposed PDF name: the file name without a Markdown or text extension, plus ".pdf". */
export function pdfFileName(path: string | null): string {
  const name = path === null ? 'document.md' : (path.split(/[\\/]/).pop() ?? 'document.md');
  return `${name.replace(/\.(md|markdown|txt)$/i, '')}.pdf`;
}

async function buildPage(pipeline: ExportPipeline): Promise<string> {
  const tab = useDocumentStore.getState().getActive();
  const images = await pendingImagesAsDataUrls();
  return pipeline.markdownToHtml(
    tab.content,
    getResolvedColorTheme(),
    getLocale(),
    tab.path,
    true,
    getMarkdownTheme(),
    images,
  );
}

function unavailable(kind: 'Html' | 'Pdf'): void {
  emitToast(translate(getLocale(), `unavailable.export${kind}`), 'error');
}

/** Exports the active document as a standalone HTML file. */
export async function exportHtml(): Promise<void> {
  const loader = loadPipeline;
  if (!loader) return unavailable('Html');
  try {
    const path = await pickHtmlSavePath();
    if (path === null) return;
    const html = await buildPage(await loader());
    await writeFileTracked(path, html);
    emitToast(translate(getLocale(), 'toast.exported'), 'success');
  } catch (error) {
    emitToast(errorMessage(error), 'error');
  }
}

/** Prints the active document to a PDF file. */
export async function exportPdf(): Promise<void> {
  const loader = loadPipeline;
  if (!loader) return unavailable('Pdf');
  try {
    const tab = useDocumentStore.getState().getActive();
    const path = await pickPdfSavePath(pdfFileName(tab.path));
    if (path === null) return;
    const html = await buildPage(await loader());
    await printToPdf(path, html);
    emitToast(translate(getLocale(), 'toast.exported'), 'success');
  } catch (error) {
    emitToast(errorMessage(error), 'error');
  }
}
