// The two export commands of the menus: the active document as a standalone
// HTML file, or printed from that page to a PDF. The export module is loaded
// on first use through its registered loader; until one is registered the
// commands say plainly that export is not available.
import { getMarkdownTheme } from '../base/settings';
import { getResolvedColorTheme } from '../settings';
import {
  hasExportPipeline,
  loadExportPipeline,
  type ExportPipeline,
  emitToast,
  errorMessage,
  pickHtmlSavePath,
  pickPdfSavePath,
} from '../base';
import { pendingImagesAsDataUrls } from '../workspace/assets';
import { useDocumentStore, type DocumentTab, writeFileTracked } from '../workspace';
import { documentAppHost } from '../workspace/documentIo';
import { Channel, exportPdf as printToPdf, type PdfExportProgress } from '../platform';
import { getLocale, translate } from '../base/messages';

/** The proposed PDF name: the file name without a Markdown or text extension, plus ".pdf". */
export function pdfFileName(path: string | null): string {
  const name = path === null ? 'document.md' : (path.split(/[\\/]/).pop() ?? 'document.md');
  return `${name.replace(/\.(md|markdown|txt)$/i, '')}.pdf`;
}

/** The active tab; undefined when no document is open. */
function activeTab(): DocumentTab | undefined {
  return useDocumentStore.getState().getActive() as DocumentTab | undefined;
}

/**
 * The page of the tab's current text: edits an editor still holds back are
 * reported first (large documents report theirs after the frame), so an
 * unsaved edit is exported as it is on screen.
 */
async function buildPage(pipeline: ExportPipeline, chosen: DocumentTab): Promise<string> {
  const images = await pendingImagesAsDataUrls();
  documentAppHost().flushEditorChanges();
  const tab = useDocumentStore.getState().tabs.find((t) => t.id === chosen.id) ?? chosen;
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

/**
 * Exports the active document as a standalone HTML file. Without a document,
 * or when the dialog is cancelled, nothing happens; any failure (the dialog,
 * the conversion, the write) is shown as an error toast with its text.
 */
export async function exportHtml(): Promise<void> {
  const tab = activeTab();
  if (!tab) return;
  if (!hasExportPipeline()) return unavailable('Html');
  try {
    const path = await pickHtmlSavePath();
    if (path === null) return;
    const html = await buildPage(await loadExportPipeline(), tab);
    await writeFileTracked(path, html);
    emitToast(translate(getLocale(), 'toast.exported'), 'success');
  } catch (error) {
    emitToast(errorMessage(error), 'error');
  }
}

/** The least time between two progress toasts of one PDF export. */
export const pdfProgressToastIntervalMs = 1500;

/**
 * A channel that shows how far a long PDF export has come, as a toast with
 * the size written so far, at most once per interval. The back end speaks
 * only once an export has run for a while, so a quick one shows nothing.
 */
function pdfProgressChannel() {
  const channel = Channel<PdfExportProgress>();
  let shownAt = -Infinity;
  channel.onmessage = ({ written }) => {
    const now = performance.now();
    if (now - shownAt < pdfProgressToastIntervalMs) return;
    shownAt = now;
    const locale = getLocale();
    const text =
      written > 0
        ? translate(locale, 'toast.pdfPrinting', { size: (written / 1048576).toFixed(1) })
        : translate(locale, 'toast.pdfPreparing');
    emitToast(text, 'info');
  };
  return channel;
}

/**
 * Prints the active document to a PDF file, suggesting its name with
 * ".pdf". Without a document, or when the dialog is cancelled, nothing
 * happens; failures, the back end's included, are shown as error toasts.
 * A long export shows its progress meanwhile.
 */
export async function exportPdf(): Promise<void> {
  const tab = activeTab();
  if (!tab) return;
  if (!hasExportPipeline()) return unavailable('Pdf');
  try {
    const path = await pickPdfSavePath(pdfFileName(tab.path));
    if (path === null) return;
    const html = await buildPage(await loadExportPipeline(), tab);
    await printToPdf(path, html, pdfProgressChannel());
    emitToast(translate(getLocale(), 'toast.exported'), 'success');
  } catch (error) {
    emitToast(errorMessage(error), 'error');
  }
}
