// The native file dialogs the page uses, each with its filter and its
// purpose as the window's title in the interface language (else the
// window is titled with the program's name). Every one answers the chosen
// path, or null when the user cancels.
import { getLocale, translate } from './messages';
import { openDialog, saveDialog, type DialogFilter } from '../platform';

const markdownFilter: DialogFilter = { name: 'Markdown', extensions: ['md', 'markdown', 'txt'] };
const htmlFilter: DialogFilter = { name: 'HTML', extensions: ['html'] };
const pdfFilter: DialogFilter = { name: 'PDF', extensions: ['pdf'] };
const imageFilter: DialogFilter = {
  name: 'Image',
  extensions: ['png', 'jpg', 'jpeg', 'gif', 'webp', 'svg'],
};
const cssFilter: DialogFilter = { name: 'CSS', extensions: ['css'] };

/** The dialog's title: the message `key` in the current interface language. */
const title = (key: string) => translate(getLocale(), key);

function onePath(answer: string | string[] | null): string | null {
  if (Array.isArray(answer)) return answer[0] ?? null;
  return answer;
}

async function pickOne(filter: DialogFilter, titleKey: string): Promise<string | null> {
  return onePath(
    await openDialog({
      title: title(titleKey),
      multiple: false,
      directory: false,
      filters: [filter],
    }),
  );
}

/** A Markdown or text document to open. */
export function pickMarkdownFile(): Promise<string | null> {
  return pickOne(markdownFilter, 'dialog.openFileTitle');
}

/** Workspace folders, several at once: a list, or null when cancelled. */
export async function pickFolders(): Promise<string[] | null> {
  const answer = await openDialog({
    title: title('dialog.openFolderTitle'),
    directory: true,
    multiple: true,
  });
  if (answer === null) return null;
  const folders = Array.isArray(answer) ? answer : [answer];
  return folders.length > 0 ? folders : null;
}

/** Where to save a document; starts at the given path or name when there is one. */
export function pickSavePath(defaultPath?: string | null): Promise<string | null> {
  return saveDialog({
    title: title('dialog.saveAsTitle'),
    filters: [markdownFilter],
    ...(defaultPath ? { defaultPath } : {}),
  });
}

/** Where to write an HTML export. */
export function pickHtmlSavePath(): Promise<string | null> {
  return saveDialog({ title: title('dialog.exportHtmlTitle'), filters: [htmlFilter] });
}

/** Where to write a PDF export, proposing the given file name. */
export function pickPdfSavePath(defaultName: string): Promise<string | null> {
  return saveDialog({
    title: title('dialog.exportPdfTitle'),
    filters: [pdfFilter],
    defaultPath: defaultName,
  });
}

/** An image file for the insert-image dialog. */
export function pickImageFile(): Promise<string | null> {
  return pickOne(imageFilter, 'dialog.chooseImageTitle');
}

/** A user stylesheet. */
export function pickCssFile(): Promise<string | null> {
  return pickOne(cssFilter, 'dialog.chooseStylesheetTitle');
}
