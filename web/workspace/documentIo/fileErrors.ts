// Failures of file commands that callers tell apart by class: a document
// whose file is gone, and a save refused because the file changed on disk.
// Their messages are the localized texts the page shows for them.
import { errorCodeKey } from '../../base/commands';
import { getLocale, translate } from '../../base/messages';

/** The file of a document does not exist (any more). */
export class ExternalFileMissingError extends Error {
  constructor() {
    super(translate(getLocale(), 'error.externalFileMissing'));
    this.name = 'ExternalFileMissingError';
  }
}

/** The file no longer holds the text the page last read from it. */
export class ExternalConflictError extends Error {
  constructor() {
    super(translate(getLocale(), 'error.externalConflict'));
    this.name = 'ExternalConflictError';
  }
}

/**
 * The page-side form of a rejected file command: "file_not_found" and
 * "file_changed" become the two classes above, any other known code an Error
 * with its localized message, anything else passes unchanged.
 */
export function fileCommandError(error: unknown): unknown {
  if (error === 'file_not_found') return new ExternalFileMissingError();
  if (error === 'file_changed') return new ExternalConflictError();
  const key = errorCodeKey(error);
  return key === null ? error : new Error(translate(getLocale(), key));
}
