// Where an image written in a document loads from.
import { dirName } from '..';
import { decodeSource } from './assetLink';

const kept = /^(?:https?:|data:)/i;
const absolute = /^(?:\/|[A-Za-z]:)/;

/**
 * The path or URL of an image source of a document: the source unchanged
 * when it is empty, a web or data URL (any case), absolute ("/" or a drive
 * letter), or when the document has no path; otherwise the document's
 * folder joined with the percent-decoded source, using "\\" throughout when
 * the document path contains a backslash. A pending image is shown from
 * its object URL whatever this returns.
 */
export function resolveImageSrc(documentPath: string | null, source: string): string {
  if (source === '' || !documentPath || kept.test(source) || absolute.test(source)) return source;
  const separator = documentPath.includes('\\') ? '\\' : '/';
  const relative = decodeSource(source).replace(/\//g, separator);
  return dirName(documentPath) + separator + relative;
}
