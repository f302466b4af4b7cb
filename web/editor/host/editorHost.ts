// The editor's host: what the editor needs of the window around it. The
// editor calls these functions; the window plugs in its services (dialogs,
// find, opening documents, the outline's heading rules, toasts) with the
// registration functions. Without a registered service each function falls
// back to the browser's own boxes or does nothing, so the editor also works
// on a bare page.
import type { EditorView } from '@codemirror/view';
import { getLocale, translate } from '../../base/messages';
import { openUrl } from '../../platform';
import { docText } from '../core';
import { resolveDocumentLink } from './resolveDocumentLink';

export interface LinkChoice {
  text: string;
  url: string;
}

export interface ImageChoice {
  alt: string;
  path: string;
}

/** The application's services for the editor (property names are fixed). */
export interface EditorHost {
  pickLink(defaultText: string): Promise<LinkChoice | undefined>;
  pickImage(defaultAlt: string, defaultPath: string): Promise<ImageChoice | undefined>;
  /** Opens find (or find and replace) with the editor's selection as query. */
  requestSearch(replace: boolean): void;
  /** Opens another document, scrolled to the heading anchor when one is given. */
  openDocumentLink(path: string, anchor: string): void;
  /**
   * The 1-based line of the heading an anchor names (percent-encoded or
   * not), by the rules the outline uses; undefined when none has it.
   */
  findHeadingLine(text: string, anchor: string): number | undefined;
  showError(error: unknown): void;
  showMessage(message: string): void;
}

export type ConfirmHandler = (message: string) => Promise<boolean>;
export type TablePickerOpener = () => void;

let host: EditorHost | null = null;
let confirmHandler: ConfirmHandler | null = null;
let tablePickerOpener: TablePickerOpener | null = null;

/** Registers (or with null removes) the host services; replaces any earlier registration. */
export function setEditorHost(services: EditorHost | null): void {
  host = services;
}

/** Registers (or removes) the confirmation service, normally the page's ConfirmDialog. */
export function setConfirmHandler(handler: ConfirmHandler | null): void {
  confirmHandler = handler;
}

/** Registers (or removes) the opener of the table-size picker. */
export function registerTablePicker(opener: TablePickerOpener | null): void {
  tablePickerOpener = opener;
}

/** Asks the user to confirm; the browser's confirm box without a registered handler. */
export function confirmAction(message: string): Promise<boolean> {
  if (confirmHandler) return confirmHandler(message);
  return Promise.resolve(window.confirm(message));
}

/**
 * Asks for a link. Without a host: a prompt for the URL (default
 * "https://"), then, unless a default text was given, one for the text; the
 * text falls back to the default text, then the URL.
 */
export function pickLink(defaultText = ''): Promise<LinkChoice | undefined> {
  if (host) return host.pickLink(defaultText);
  const url = window.prompt('URL', 'https://');
  if (!url) return Promise.resolve(undefined);
  const entered = defaultText ? '' : (window.prompt('Text', '') ?? '');
  return Promise.resolve({ text: defaultText || entered || url, url });
}

/** Asks for an image; without a host a prompt for the path keeps the default alt text. */
export function pickImage(defaultAlt = '', defaultPath = ''): Promise<ImageChoice | undefined> {
  if (host) return host.pickImage(defaultAlt, defaultPath);
  const path = window.prompt('Image path', defaultPath);
  return Promise.resolve(path === null ? undefined : { alt: defaultAlt, path });
}

export function requestSearch(replace = false): void {
  host?.requestSearch(replace);
}

export function showError(error: unknown): void {
  host?.showError(error);
}

export function showMessage(message: string): void {
  host?.showMessage(message);
}

export function openDocumentLink(path: string, anchor: string): void {
  host?.openDocumentLink(path, anchor);
}

/** Opens the table-size picker; false when none is registered (the caller then inserts a default table). */
export function openTablePicker(): boolean {
  if (!tablePickerOpener) return false;
  tablePickerOpener();
  return true;
}

const externalLink = /^(https?:\/\/|mailto:|tel:)/i;

/**
 * Follows a link clicked in the editor: web, mail and phone links go to the
 * desktop's opener; a local path is resolved against the document's path and
 * opened as a document; a bare "#anchor" moves the caret to that heading
 * (only with a host, which knows the heading rules).
 */
export async function followLink(
  view: EditorView,
  link: string,
  documentPath: string | null | undefined,
): Promise<void> {
  const locale = getLocale();
  if (externalLink.test(link)) {
    try {
      await openUrl(link);
    } catch {
      showError(translate(locale, 'error.openPreviewLink', { path: link }));
    }
    return;
  }
  const hash = link.indexOf('#');
  const pathPart = hash === -1 ? link : link.slice(0, hash);
  const anchor = hash === -1 ? '' : link.slice(hash + 1);
  if (pathPart !== '') {
    const resolved = documentPath ? resolveDocumentLink(documentPath, pathPart) : undefined;
    if (resolved === undefined) {
      showError(translate(locale, 'error.localDocumentLink', { path: link }));
      return;
    }
    openDocumentLink(resolved, anchor);
    return;
  }
  const line = host?.findHeadingLine(docText(view.state.doc), anchor);
  if (line === undefined || line > view.state.doc.lines) return;
  const position = view.state.doc.line(line).from;
  // A plain selection object: the application's chunk imports this module, and
  // CodeMirror's own values would bring its state library along.
  view.dispatch({ selection: { anchor: position }, scrollIntoView: true });
  view.focus();
}
