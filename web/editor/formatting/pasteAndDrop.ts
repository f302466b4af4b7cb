// The editor's paste and drop: HTML from other programs pasted as
// Markdown, images pasted or dropped kept as pending images of the
// document, and Ctrl/Cmd+Shift+V keeping a paste plain.
import { EditorSelection, type Extension } from '@codemirror/state';
import { EditorView } from '@codemirror/view';
import { readClipboardImage } from '../../platform';
import { showError } from '../host';
import type { SharedEditorOptions } from '../core';
import { bodyToMarkdown, parseHtml } from './htmlToMarkdown';
import { imageExtensionForFile, imageExtensionForType, imageFileName } from './imageType';
import { insertPastedImage } from './pastedImage';

/** How long the plain-paste key keeps the next paste plain. */
const plainPasteWindowMs = 500;
/** Per editor: until when its next paste stays plain (another editor's key arms nothing here). */
const plainPasteUntil = new WeakMap<EditorView, number>();

/** Arms `view`'s plain-paste flag (its next paste within 500 ms stays text). */
export function armPlainPaste(view: EditorView, now = Date.now()): void {
  plainPasteUntil.set(view, now + plainPasteWindowMs);
}

/** Whether `view`'s flag is armed; reading it clears it. */
function takePlainPaste(view: EditorView, now = Date.now()): boolean {
  const armed = now < (plainPasteUntil.get(view) ?? 0);
  plainPasteUntil.delete(view);
  return armed;
}

function collapse(text: string): string {
  return text.replace(/\s+/g, ' ').trim();
}

/** Whether the parsed HTML shows the same text as the plain text (white space runs as one space). */
function sameContent(body: HTMLElement | null, plain: string): boolean {
  if (plain.trim() === '') return false;
  return collapse(body?.textContent ?? '') === collapse(plain);
}

/** The Markdown of pasted HTML when it says more than one character; null otherwise or on failure. */
function markdownOf(body: HTMLElement | null): string | null {
  if (!body) return null;
  try {
    const markdown = bodyToMarkdown(body);
    return markdown.trim().length > 1 ? markdown : null;
  } catch {
    return null;
  }
}

function replaceSelection(view: EditorView, text: string): void {
  const { from, to } = view.state.selection.main;
  view.dispatch({
    changes: { from, to, insert: text },
    selection: EditorSelection.cursor(from + text.length),
    userEvent: 'input.paste',
    scrollIntoView: true,
  });
}

/**
 * A paste without text: the page gets no image from WebKitGTK, so the
 * shell is asked for one; without an image the HTML (if any) goes in as
 * Markdown, else the plain text as it was (white space only). A failed
 * read counts as no image.
 */
async function pasteShellImage(
  view: EditorView,
  markdown: string | null,
  plain: string,
  owner: string,
): Promise<void> {
  let image: Awaited<ReturnType<typeof readClipboardImage>> = null;
  try {
    image = await readClipboardImage();
  } catch {
    image = null;
  }
  if (!view.dom.isConnected) return;
  if (image && image.bytes.length > 0) {
    insertPastedImage(
      view,
      image.bytes,
      imageExtensionForType(image.mimeType),
      image.mimeType || 'image/png',
      owner,
    );
  } else if (markdown !== null) {
    replaceSelection(view, markdown);
  } else if (plain !== '') {
    replaceSelection(view, plain);
  }
}

async function insertImageFile(view: EditorView, file: File, extension: string, owner: string) {
  let bytes: Uint8Array;
  try {
    bytes = new Uint8Array(await file.arrayBuffer());
  } catch (error) {
    showError(error);
    return;
  }
  insertPastedImage(view, bytes, extension, file.type || 'image/png', owner);
}

function onPaste(event: ClipboardEvent, view: EditorView, owner: string): boolean {
  if (takePlainPaste(view)) return false;
  const data = event.clipboardData;
  if (!data) return false;
  const html = data.getData('text/html').trim();
  const plain = data.getData('text/plain');
  const imageItem = Array.from(data.items ?? []).find(
    (item) => item.kind === 'file' && item.type.startsWith('image/'),
  );
  const noText = plain.trim() === '';
  // Parsed once: the text comparison and the conversion read the same tree.
  const body = html === '' ? null : parseHtml(html);
  if (noText && !imageItem) {
    event.preventDefault();
    void pasteShellImage(view, markdownOf(body), plain, owner);
    return true;
  }
  const imageOnly = !!imageItem && noText;
  if (body && !imageOnly && !sameContent(body, plain)) {
    const markdown = markdownOf(body);
    if (markdown !== null) {
      event.preventDefault();
      replaceSelection(view, markdown);
      return true;
    }
  }
  if (!imageOnly || !imageItem) return false;
  const file = imageItem.getAsFile();
  event.preventDefault();
  if (!file) return true;
  const type = imageItem.type || 'image/png';
  void insertImageFile(view, file, imageExtensionForType(type), owner);
  return true;
}

function onDrop(event: DragEvent, view: EditorView, owner: string): boolean {
  // A Markdown or text file has been taken by the editor core's drop
  // handler, which runs first, when the editor's owner opens such files.
  const file = event.dataTransfer?.files?.[0];
  if (!file || view.state.readOnly) return false;
  if (!file.type.startsWith('image/') && !imageFileName.test(file.name)) return false;
  event.preventDefault();
  void insertImageFile(view, file, imageExtensionForFile(file.name, file.type), owner);
  return true;
}

/** Paste and drop handlers, and the key that keeps the next paste plain. */
export function formattingContentEvents(options: SharedEditorOptions): Extension {
  const owner = () => options.documentId ?? '';
  return [
    // An observer, so the flag is armed even when the keymap handles the key.
    EditorView.domEventObservers({
      keydown(event, view) {
        if ((event.ctrlKey || event.metaKey) && event.shiftKey && event.key.toLowerCase() === 'v') {
          armPlainPaste(view);
        }
      },
    }),
    EditorView.domEventHandlers({
      paste: (event, view) => onPaste(event, view, owner()),
      drop: (event, view) => onDrop(event, view, owner()),
    }),
  ];
}
