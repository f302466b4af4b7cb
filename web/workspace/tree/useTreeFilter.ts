// The documents of one workspace tree that match the filter text.
import { useEffect, useRef, useState } from 'react';
import { listWorkspaceFiles } from '../search';
import { filterMatches } from './treeFilter';

/**
 * The matching paths under `root`, or null while the filter is empty. Each
 * change of the filter, the root or the folders (`dirTick`) asks the
 * workspace list (of all `roots`, so that the trees of several folders
 * share one list) again; an answer older than the latest question is
 * dropped, and a failed one shows no match.
 */
export function useTreeFilter(
  root: string,
  roots: readonly string[],
  filter: string,
  dirTick: number,
): string[] | null {
  const [matches, setMatches] = useState<string[] | null>(null);
  const filtering = filter.trim() !== '';
  const filterSeq = useRef(0);
  useEffect(() => {
    filterSeq.current += 1;
    const seq = filterSeq.current;
    if (!filtering) {
      setMatches(null);
      return;
    }
    listWorkspaceFiles(roots, []).then(
      (files) => {
        if (seq === filterSeq.current) setMatches(filterMatches(root, files, filter));
      },
      () => {
        if (seq === filterSeq.current) setMatches([]);
      },
    );
  }, [filter, filtering, root, roots, dirTick]);
  return matches;
}
