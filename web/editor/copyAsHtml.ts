// The editor's way to the export's rendering of Markdown: copy as HTML, and
// HTML blocks whose Markdown inside is rendered. The export module is loaded
// through the loader the App registers (web/base/exportPipeline.ts), so the
// editor neither imports the App nor loads the module before it is needed.
import type { EditorView } from '@codemirror/view';
import { loadExportPipeline } from '../base/exportPipeline';
import { getLocale, translate } from '../base/messages';
import { docText } from './core/docText';
import { showError, showMessage } from './editorHost';

/**
 * The HTML the export makes of a Markdown text's body, light colours,
 * diagrams drawn; rejects when the module cannot be loaded or its
 * conversion fails.
 */
export async function markdownBodyHtml(markdown: string): Promise<string> {
  return (await loadExportPipeline()).markdownToBodyHtml(markdown);
}

/**
 * Puts `html` on the clipboard as "text/html" with `text` as "text/plain",
 * through a copy the page runs itself (the page may copy without a key
 * press). False when no copy event came or it carried no clipboard.
 */
export function writeHtmlToClipboard(html: string, text: string): boolean {
  let written = false;
  // WebKit runs a copy without a selection only when the page asks for it
  // by cancelling "beforecopy".
  const allow = (event: Event) => event.preventDefault();
  const fill = (event: ClipboardEvent) => {
    if (!event.clipboardData) return;
    event.clipboardData.setData('text/html', html);
    event.clipboardData.setData('text/plain', text);
    event.preventDefault();
    event.stopImmediatePropagation();
    written = true;
  };
  document.addEventListener('beforecopy', allow, true);
  document.addEventListener('copy', fill, true);
  try {
    document.execCommand('copy');
  } finally {
    document.removeEventListener('beforecopy', allow, true);
    document.removeEventListener('copy', fill, true);
  }
  return written;
}

/**
 * Copies the main selection, or the whole document when nothing is
 * selected, as the export's HTML beside its Markdown, and says so; a
 * failure goes to the host's error display.
 */
export async function copyAsHtml(view: EditorView): Promise<void> {
  const { from, to, empty } = view.state.selection.main;
  const markdown = empty ? docText(view.state.doc) : view.state.sliceDoc(from, to);
  try {
    const html = await markdownBodyHtml(markdown);
    if (!writeHtmlToClipboard(html, markdown)) {
      throw new Error(translate(getLocale(), 'error.clipboardHtml'));
    }
    showMessage(translate(getLocale(), 'toast.copiedHtml'));
  } catch (error) {
    showError(error);
  }
}
