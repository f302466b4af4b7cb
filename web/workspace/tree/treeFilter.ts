// Matching the tree's filter text against the workspace's documents. The
// paths relative to the root are lower-cased once per list of files, not
// on every key; a query that contains the one before (the person typed on)
// looks only through the matches before.
import { isSameOrInside, relativePath } from '..';
import { foldCase, foldQuery } from '../search';

interface FilterIndex {
  /** The documents inside the root, in the list's order. */
  paths: string[];
  /** Each path relative to the root, lower-cased. */
  folded: string[];
  /** The last query answered and the indices of its matches. */
  last: { query: string; matches: number[] } | null;
}

/** Per list of files (the workspace list keeps one array until it changes), per root. */
const indexes = new WeakMap<readonly string[], Map<string, FilterIndex>>();

function filterIndex(root: string, files: readonly string[]): FilterIndex {
  let byRoot = indexes.get(files);
  if (!byRoot) {
    byRoot = new Map();
    indexes.set(files, byRoot);
  }
  let index = byRoot.get(root);
  if (!index) {
    const paths = files.filter((path) => isSameOrInside(path, root));
    index = {
      paths,
      folded: paths.map((path) => foldCase(relativePath(root, path)).folded),
      last: null,
    };
    byRoot.set(root, index);
  }
  return index;
}

/** The files whose path relative to the root contains the filter text, ignoring case. */
export function filterMatches(root: string, files: readonly string[], filter: string): string[] {
  const query = foldQuery(filter.trim());
  if (query === '') return [];
  const index = filterIndex(root, files);
  const narrowing = index.last !== null && query.includes(index.last.query);
  const matches: number[] = [];
  if (narrowing) {
    for (const i of index.last!.matches) if (index.folded[i].includes(query)) matches.push(i);
  } else {
    for (let i = 0; i < index.folded.length; i++)
      if (index.folded[i].includes(query)) matches.push(i);
  }
  index.last = { query, matches };
  return matches.map((i) => index.paths[i]);
}
