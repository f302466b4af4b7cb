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
  type PageWriter,
  emitToast,
  errorMessage,
  pickHtmlSavePath,
  pickPdfSavePath,
} from '../base';
import { pendingImagesAsDataUrls } from '../workspace/assets';
import { useDocumentStore, type DocumentTab, trackPendingWrite } from '../workspace';
import { documentAppHost, tabAfterOpening } from '../workspace/documentIo';
import {
  Channel,
  appendExportFile,
  exportPdf as printToPdf,
  finishExportFile,
  openExportFile,
  type PdfExportProgress,
} from '../platform';
import { getLocale, translate } from '../base/messages';

/** The proposed PDF name: the file name without a Markdown or text extension, plus ".pdf". */
export function pdfFileName(path: string | null): string {
  const name = path === null ? 'document.md' : (path.split(/[\\/]/).pop() ?? 'document.md');
  return `${name.replace(/\.(md|markdown|txt)$/i, '')}.pdf`;
}

/** What a page is made of: the tab's text and the settings it is exported with. */
type PageArguments = Parameters<ExportPipeline['markdownToHtml']>;

/**
 * The page's arguments for the tab's current text: edits an editor still
 * holds back are reported first (large documents report theirs after the
 * frame), so an unsaved edit is exported as it is on screen.
 */
async function pageArguments(chosen: DocumentTab): Promise<PageArguments> {
  const images = await pendingImagesAsDataUrls();
  documentAppHost().flushEditorChanges();
  const tab = useDocumentStore.getState().tabs.find((t) => t.id === chosen.id) ?? chosen;
  return [
    tab.content,
    getResolvedColorTheme(),
    getLocale(),
    tab.path,
    true,
    getMarkdownTheme(),
    images,
  ];
}

/**
 * Texts gathered before one is sent to the back end, in characters: few
 * calls (each append is a change a watcher of the folder reports), and
 * little held at once.
 */
export const pageWriteLength = 1024 * 1024;

/**
 * Writes the page `produce` makes to `path` as it comes: through a
 * temporary file beside `path` (texts gathered to `pageWriteLength` per
 * call) that replaces the file only once the page is complete, so the page
 * is never held whole here or in the back end. When `produce` or a write
 * fails the temporary file is removed and `path` stays as it was. Counted
 * as a pending write to `path` meanwhile, so the watcher's report of it is
 * known as the program's own (the text is not kept to compare).
 */
export function writePageFile(
  path: string,
  produce: (out: PageWriter) => Promise<void>,
): Promise<void> {
  return trackPendingWrite(path, '', async () => {
    let file = await openExportFile(path);
    let gathered: string[] = [];
    let gatheredLength = 0;
    const send = async () => {
      if (gatheredLength === 0) return;
      const text = gathered.join('');
      gathered = [];
      gatheredLength = 0;
      await appendExportFile(file, text);
    };
    try {
      await produce({
        write: async (text) => {
          gathered.push(text);
          gatheredLength += text.length;
          if (gatheredLength >= pageWriteLength) await send();
        },
        restart: async () => {
          gathered = [];
          gatheredLength = 0;
          const abandoned = file;
          file = await openExportFile(path);
          await finishExportFile(abandoned, false);
        },
      });
      await send();
    } catch (error) {
      await finishExportFile(file, false).catch(() => undefined);
      throw error;
    }
    await finishExportFile(file, true);
  });
}

/**
 * Loads the export module and gets its diagram drawing ready for `tab`'s
 * text while the save dialog is open, so an export of a text with diagrams
 * does not begin by loading Mermaid. A failure is left for the export
 * itself to meet and report.
 */
function prepareWhileAsking(tab: DocumentTab): void {
  void loadExportPipeline().then(
    (pipeline) =>
      pipeline.prepareDiagrams?.(tab.content, getResolvedColorTheme(), getMarkdownTheme()),
    () => undefined,
  );
}

function unavailable(kind: 'Html' | 'Pdf'): void {
  emitToast(translate(getLocale(), `unavailable.export${kind}`), 'error');
}

/**
 * Exports the active document as a standalone HTML file (asked for while
 * a file is being opened into an empty window, that file's, once it has
 * arrived). Without a document, or when the dialog is cancelled, nothing
 * happens; any failure (the dialog,
 * the conversion, the write) is shown as an error toast with its text.
 */
export async function exportHtml(): Promise<void> {
  const tab = await tabAfterOpening();
  if (!tab) return;
  if (!hasExportPipeline()) return unavailable('Html');
  try {
    prepareWhileAsking(tab);
    const path = await pickHtmlSavePath();
    if (path === null) return;
    const pipeline = await loadExportPipeline();
    const page = await pageArguments(tab);
    await writePageFile(path, (out) => pipeline.writeHtmlPage(...page, out));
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
 * ".pdf" (the document as for HTML). Without a document, or when the
 * dialog is cancelled, nothing happens; failures, the back end's included, are shown as error toasts.
 * A long export shows its progress meanwhile.
 */
export async function exportPdf(): Promise<void> {
  const tab = await tabAfterOpening();
  if (!tab) return;
  if (!hasExportPipeline()) return unavailable('Pdf');
  try {
    prepareWhileAsking(tab);
    const path = await pickPdfSavePath(pdfFileName(tab.path));
    if (path === null) return;
    const pipeline = await loadExportPipeline();
    const html = await pipeline.markdownToHtml(...(await pageArguments(tab)));
    await printToPdf(path, html, pdfProgressChannel());
    emitToast(translate(getLocale(), 'toast.exported'), 'success');
  } catch (error) {
    emitToast(errorMessage(error), 'error');
  }
}
