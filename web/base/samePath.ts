// The one test of whether two paths name the same file. Every "is this
// document already open" decision goes through it.

const driveRoot = /^[A-Za-z]:[\\/]/;
const uncRoot = /^[\\/]{2}/;

/** Windows-style paths: a drive letter root or a network share ("//server" or "\\server"). */
export function isWindowsStylePath(path: string): boolean {
  return driveRoot.test(path) || uncRoot.test(path);
}

function comparable(path: string): string {
  // A backslash is an ordinary file-name character in POSIX paths, so it is
  // read as a separator only in Windows-style paths; those also compare
  // without regard to case, like the file systems they come from.
  if (!isWindowsStylePath(path)) return path;
  return path.replace(/\\/g, '/').toLowerCase();
}

/**
 * True when both paths name the same file: Windows-style paths compare
 * with either separator and in any case; every other path compares exactly,
 * so "/home/a.md" and "/home/A.md" are two documents.
 */
export function samePath(a: string, b: string): boolean {
  return a === b || comparable(a) === comparable(b);
}
