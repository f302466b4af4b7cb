// Where a relative link in a saved document leads: the path of another
// Markdown or text document below the same root. Links can never climb above
// the document's root, name another drive, or point at non-text files.
import { isWindowsStylePath } from '../../base';

const documentExtensions = /\.(md|markdown|txt)$/i;
const controlCharacter = /[\u0000-\u001f\u007f]/;

/** The root of a "/"-separated absolute path: "C:/", "//server/share/" or "/"; null for a relative path. */
function splitRoot(path: string): { root: string; rest: string } | null {
  const drive = /^[A-Za-z]:\//.exec(path);
  if (drive) return { root: drive[0], rest: path.slice(drive[0].length) };
  const share = /^\/\/[^/]+\/[^/]+\//.exec(path);
  if (share) return { root: share[0], rest: path.slice(share[0].length) };
  if (path.startsWith('/')) return { root: '/', rest: path.slice(1) };
  return null;
}

function percentDecode(text: string): string | undefined {
  try {
    return decodeURIComponent(text);
  } catch {
    return undefined;
  }
}

/**
 * The absolute path a link's path part names, resolved against the
 * document's folder; undefined when the link is refused: the document path
 * has no root, the link does not decode, does not end in ".md", ".markdown"
 * or ".txt", is absolute, contains ":" or a control character. ".." stops at
 * the root. Backslashes count as separators only for Windows-style document
 * paths (in POSIX paths a backslash is part of a file name), and such a
 * document gets a result with backslashes when its own path used them.
 */
export function resolveDocumentLink(documentPath: string, linkPath: string): string | undefined {
  const windowsStyle = isWindowsStylePath(documentPath);
  const documentSlashed = windowsStyle ? documentPath.replace(/\\/g, '/') : documentPath;
  const split = splitRoot(documentSlashed);
  if (!split) return undefined;

  const decoded = percentDecode(linkPath);
  if (decoded === undefined) return undefined;
  const link = windowsStyle ? decoded.replace(/\\/g, '/') : decoded;
  if (!documentExtensions.test(link)) return undefined;
  if (link.startsWith('/') || link.includes(':') || controlCharacter.test(link)) return undefined;

  const parts = split.rest.split('/').filter((part) => part !== '');
  parts.pop(); // the document's own file name
  for (const part of link.split('/')) {
    if (part === '' || part === '.') continue;
    if (part === '..') parts.pop();
    else parts.push(part);
  }
  const resolved = split.root + parts.join('/');
  return documentPath.includes('\\') && windowsStyle ? resolved.replace(/\//g, '\\') : resolved;
}
