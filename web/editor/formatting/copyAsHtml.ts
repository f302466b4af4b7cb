// The editor's way to the export's rendering of Markdown: copy as HTML, and
// HTML blocks whose Markdown inside is rendered. The export module is loaded
// through the loader the App registers (web/base/exportPipeline.ts), so the
// editor neither imports the App nor loads the module before it is needed.
import type { EditorView } from '@codemirror/view';
import { loadExportPipeline } from '../../base';
import { getLocale, translate } from '../../base/messages';
import { docText } from '../core';
import { showError, showMessage } from '../host';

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
 * Puts one clipboard item on the page's clipboard: `html` (which may still
 * be computed) as "text/html" and `text` as "text/plain". The item is made
 * and handed to the clipboard at once, so the write stays inside the click
 * that asked for it; without the asynchronous clipboard the page runs a
 * copy itself once the HTML is ready.
 */
export function writeHtmlItem(html: Promise<string>, text: string): Promise<void> {
  if (typeof ClipboardItem !== 'undefined' && navigator.clipboard?.write) {
    const item = new ClipboardItem({
      'text/html': html.then((markup) => new Blob([markup], { type: 'text/html' })),
      'text/plain': new Blob([text], { type: 'text/plain' }),
    });
    return navigator.clipboard.write([item]);
  }
  return html.then((markup) => {
    if (!writeHtmlToClipboard(markup, text)) {
      throw new Error(translate(getLocale(), 'error.clipboardHtml'));
    }
  });
}

/**
 * Copies the main selection, or the whole document when nothing is
 * selected, as the export's HTML beside its Markdown, and says so; a
 * failure goes to the host's error display. The editor takes the focus
 * back either way.
 */
export async function copyAsHtml(view: EditorView): Promise<void> {
  const { from, to, empty } = view.state.selection.main;
  const markdown = empty ? docText(view.state.doc) : view.state.sliceDoc(from, to);
  const html = markdownBodyHtml(markdown);
  try {
    await Promise.all([html, writeHtmlItem(html, markdown)]);
    showMessage(translate(getLocale(), 'toast.copiedHtml'));
  } catch (error) {
    showError(error);
  } finally {
    if (view.dom.isConnected) view.focus();
  }
}
