// The page's side of the command bridge: the wrapper that turns known error
// codes into localized messages, the start-up file query, and the three
// back-end events.
import { invoke, listen, type UnlistenFn } from '../platform';
import { getLocale, translate } from './messages';

/** Back-end error codes the page shows as localized messages, with their keys. */
export const errorCodeKeys: Readonly<Record<string, string>> = {
  invalid_source_file: 'error.invalidSourceFile',
  invalid_file_name: 'error.invalidFileName',
  directory_exists: 'error.directoryExists',
  parent_directory_missing: 'error.parentDirectoryMissing',
  file_exists: 'error.fileExists',
  pdf_export_unsupported: 'error.pdfExportUnsupported',
  text_encoding_invalid: 'error.textEncodingInvalid',
  file_too_large: 'error.fileTooLarge',
  file_not_regular: 'error.fileNotRegular',
  text_encoding_unrepresentable: 'error.textEncodingUnrepresentable',
  file_not_found: 'error.externalFileMissing',
  file_changed: 'error.externalConflict',
};

/** The message key of an error value when it is exactly one of the known codes. */
export function errorCodeKey(error: unknown): string | null {
  const text = String(error);
  return Object.prototype.hasOwnProperty.call(errorCodeKeys, text) ? errorCodeKeys[text] : null;
}

/**
 * Calls a command like `invoke`. A rejection that equals a known code is
 * replaced by an Error with the message in the language current at the
 * moment of failure; any other rejection passes unchanged.
 */
export async function invokeCommand<T = unknown>(
  command: string,
  args: Record<string, unknown> = {},
): Promise<T> {
  try {
    return await invoke<T>(command, args);
  } catch (error) {
    const key = errorCodeKey(error);
    if (key === null) throw error;
    throw new Error(translate(getLocale(), key));
  }
}

let startupFile: Promise<string | null> | null = null;

/**
 * The file the program was started with, asked once per page: every call
 * returns the same pending result, settled or not, rejected or not.
 */
export function getStartupFile(): Promise<string | null> {
  if (!startupFile) startupFile = invoke<string | null>('get_startup_file');
  return startupFile;
}

/** Forgets the memoised start-up file; only for tests. */
export function resetStartupFileForTests(): void {
  startupFile = null;
}

export type PathHandler = (path: string) => void;

function subscribe(event: string, handler: PathHandler): Promise<UnlistenFn> {
  return listen<string>(event, (payload) => handler(payload));
}

/** A second launch handed over a file (sent only after the start-up query). */
export function onOpenFile(handler: PathHandler): Promise<UnlistenFn> {
  return subscribe('open-file', handler);
}

/** A watched open file changed on disk; the payload is the watched path. */
export function onFileChanged(handler: PathHandler): Promise<UnlistenFn> {
  return subscribe('file-changed', handler);
}

/** Something changed under a workspace root; the payload may be empty. */
export function onDirChanged(handler: PathHandler): Promise<UnlistenFn> {
  return subscribe('dir-changed', handler);
}
