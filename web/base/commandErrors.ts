// What a person reads when a command fails: the back end's error codes the
// page shows as messages in the interface language, and the text of any
// `CommandError` (the translated message of a known code, else the back
// end's own text, an operating-system message for instance, behind a
// lead-in in the interface language).
import type { CommandError } from '../platform';
import { getLocale, translate, type Locale } from './messages';

/** Back-end error codes the page shows as localized messages, with their keys. */
export const errorCodeKeys: Readonly<Record<string, string>> = {
  invalid_source_file: 'error.invalidSourceFile',
  invalid_file_name: 'error.invalidFileName',
  directory_exists: 'error.directoryExists',
  parent_directory_missing: 'error.parentDirectoryMissing',
  file_exists: 'error.fileExists',
  pdf_export_unsupported: 'error.pdfExportUnsupported',
  text_encoding_invalid: 'error.textEncodingInvalid',
  text_encoding_unrepresentable: 'error.textEncodingUnrepresentable',
  file_not_found: 'error.externalFileMissing',
  file_changed: 'error.externalConflict',
  not_a_regular_file: 'error.notRegularFile',
  system_file_system: 'error.systemFileSystem',
  file_too_large: 'error.fileTooLarge',
  file_in_use: 'error.fileInUse',
};

// A save whose journal could not be written: the code, then for each
// journal folder tried (one or two, joined by "; ") the folder in double
// quotes (backslash escapes) and the operating system's reason.
const saveJournalUnwritable =
  /^save_journal_unwritable: "((?:[^"\\]|\\.)*)": ([\s\S]*?)(?:; "((?:[^"\\]|\\.)*)": ([\s\S]*))?$/;

function unescapeQuoted(text: string): string {
  return text.replace(/\\(.)/g, '$1');
}

/** The message key of an error code when the page has a message for it. */
export function errorCodeKey(code: string | null): string | null {
  if (code === null) return null;
  return Object.prototype.hasOwnProperty.call(errorCodeKeys, code) ? errorCodeKeys[code] : null;
}

/**
 * The text of a failed command in `locale` (default: the current
 * language): the message of a known error code (a save whose safety copy
 * could not be written names each folder tried and its reason; a save that
 * found another program writing names the copy kept), otherwise the back
 * end's error string (the system's or a library's own text, in English)
 * after the lead-in "error.systemText", which in Chinese says that the
 * operation failed and in English adds nothing.
 */
export function commandErrorText(error: CommandError, locale: Locale = getLocale()): string {
  const journal = saveJournalUnwritable.exec(error.error);
  if (journal) {
    const folder = unescapeQuoted(journal[1]);
    if (journal[3] === undefined) {
      return translate(locale, 'error.saveJournalUnwritable', { folder, reason: journal[2] });
    }
    return translate(locale, 'error.saveJournalUnwritableBoth', {
      folder,
      reason: journal[2],
      fallback: unescapeQuoted(journal[3]),
      fallbackReason: journal[4],
    });
  }
  if (error.code === 'file_changed' && error.path !== null) {
    return translate(locale, 'error.changedDuringSave', { path: error.path });
  }
  const key = errorCodeKey(error.code);
  if (key !== null) return translate(locale, key);
  return translate(locale, 'error.systemText', { detail: error.error });
}
