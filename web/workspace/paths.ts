// Path helpers of the page. Paths are plain strings and both separators are
// accepted, because documents, workspace roots and links can come from
// Windows-style sources (session files, links written on another machine).

const trailingSeparators = /[\\/]+$/;

function stripTrailingSeparators(path: string): string {
  return path.replace(trailingSeparators, '');
}

/** The separator a path family uses: "\\" when the reference contains a backslash, else "/". */
function separatorOf(reference: string): string {
  return reference.includes('\\') ? '\\' : '/';
}

/**
 * Joins a folder and a name with the folder's own separator style; trailing
 * separators of the folder are dropped first ("/a/" + "b" gives "/a/b").
 */
export function joinPath(dir: string, name: string): string {
  return stripTrailingSeparators(dir) + separatorOf(dir) + name;
}

/** The last component of a path; the path itself when that component is empty ("/" stays "/"). */
export function baseName(path: string): string {
  const parts = stripTrailingSeparators(path).split(/[\\/]/);
  const last = parts[parts.length - 1];
  return last === '' ? path : last;
}

/**
 * The folder of a path, always joined with "/"; the path itself when no
 * folder is left ("a.md" stays "a.md", "/a.md" gives "").
 */
export function dirName(path: string): string {
  const parts = stripTrailingSeparators(path).split(/[\\/]/);
  parts.pop();
  return parts.length === 0 ? path : parts.join('/');
}

/**
 * The path relative to a root, with forward slashes; the whole converted
 * path when it does not lie below the root.
 */
export function relativePath(root: string, path: string): string {
  const normalizedRoot = root.replace(/\\/g, '/').replace(/\/$/, '');
  const normalizedPath = path.replace(/\\/g, '/');
  const prefix = normalizedRoot + '/';
  return normalizedPath.startsWith(prefix) ? normalizedPath.slice(prefix.length) : normalizedPath;
}

/**
 * Moves a path from one root to another (after a rename or move of the
 * root). Paths outside the old root come back unchanged; the comparison is
 * case-sensitive.
 */
export function rebasePath(path: string, oldRoot: string, newRoot: string): string {
  if (path === oldRoot) return newRoot;
  const sep = separatorOf(oldRoot);
  const prefix = oldRoot + sep;
  return path.startsWith(prefix) ? newRoot + sep + path.slice(prefix.length) : path;
}

/** True when the path is the root itself or lies below it (case-sensitive). */
export function isSameOrInside(path: string, root: string): boolean {
  return path === root || path.startsWith(root + separatorOf(root));
}

const forbiddenNameCharacters = /[<>:"/\\|?*\u0000-\u001f]/;
const reservedDeviceNames = /^(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])$/;

/**
 * Whether a file or folder name may be created. The rule is the strictest
 * of the desktops the documents travel between, so a name accepted here is
 * portable: no separators or Windows-forbidden characters, no trailing dot
 * or space, no surrounding blanks, and none of the Windows device names
 * (checked on the part before the first dot, in any case).
 */
export function isValidFileName(name: string): boolean {
  if (name === '' || name !== name.trim()) return false;
  if (name === '.' || name === '..') return false;
  if (forbiddenNameCharacters.test(name)) return false;
  if (name.endsWith('.') || name.endsWith(' ')) return false;
  const stem = name.split('.')[0].toUpperCase();
  return !reservedDeviceNames.test(stem);
}
