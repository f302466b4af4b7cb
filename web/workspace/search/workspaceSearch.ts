// Search across the workspace's Markdown files. The back end lists, reads
// and matches them (`search_workspace`: plain text ignoring case, or
// regular expressions) off the window's thread and sends the matches in
// batches, in list order, as it finds them; the page only assembles them.
// An aborted search is cancelled in the back end and rejects with an
// abort error; nothing it sends afterwards counts.
import {
  Channel,
  cancelWorkspaceSearch,
  readTextFile,
  searchWorkspaceFiles,
  type SearchMatch,
  type WorkspaceSearchBatch,
  type WorkspaceSearchBatchText,
} from '../../platform';
import { baseName } from '..';

export interface WorkspaceMatch extends Omit<SearchMatch, 'lineText'> {
  path: string;
  /**
   * The line's text; null where the back end left it out (past the first
   * thousand matches): `fillLineTexts` reads it when the match is shown.
   */
  lineText: string | null;
}

export interface WorkspaceSearchOptions {
  filenameOnly?: boolean;
  useRegex?: boolean;
  signal?: AbortSignal;
  /** Each batch of matches as it arrives, in list order, before the search resolves. */
  onMatches?: (matches: WorkspaceMatch[]) => void;
}

export interface WorkspaceSearchResult {
  matches: WorkspaceMatch[];
  fileCount: number;
}

/** Whether there is anything to search: a root, or a recent Markdown file. */
export function hasSearchScope(roots: readonly string[], recent: readonly string[]): boolean {
  return roots.length > 0 || recent.some((path) => /\.(md|markdown)$/i.test(path));
}

/** The quick-open score of a path for a query: 100, 80, 60, 40 or 0 (1 for an empty query). */
export function quickOpenScore(query: string, path: string): number {
  const q = query.trim().toLowerCase();
  if (q === '') return 1;
  const name = baseName(path).toLowerCase();
  if (name === q) return 100;
  if (name.startsWith(q)) return 80;
  if (name.includes(q)) return 60;
  if (path.toLowerCase().includes(q)) return 40;
  return 0;
}

/**
 * Records the page's handling of one batch as a performance measure
 * ("vorlane:search:batch"), so a benchmark can tell the page's share of a
 * search from the back end's.
 */
function measure(step: string, start: number): void {
  try {
    performance.measure(`vorlane:search:${step}`, { start, end: performance.now() });
  } catch {
    // A page without User Timing level 3 keeps no figures.
  }
}

/** The lines of each file read for `fillLineTexts`, kept for one search's results. */
export type LineCache = Map<string, Promise<string[]>>;

/**
 * Fills the missing line texts of `matches` from their files, each file
 * read once per cache (a file that cannot be read gives empty lines); true
 * when any match changed. A file changed since the search gives its lines
 * as they are now.
 */
export async function fillLineTexts(
  matches: readonly WorkspaceMatch[],
  cache: LineCache,
): Promise<boolean> {
  const missing = matches.filter((match) => match.lineText === null);
  if (missing.length === 0) return false;
  for (const { path } of missing) {
    if (!cache.has(path)) {
      cache.set(
        path,
        readTextFile(path).then(
          (read) => read.content.split('\n'),
          () => [],
        ),
      );
    }
  }
  for (const match of missing) {
    const lines = await cache.get(match.path)!;
    match.lineText = lines[match.line - 1] ?? '';
  }
  return true;
}

function abortError(): Error {
  return new DOMException('The search was aborted', 'AbortError');
}

/** The matches of one batch's text, each with its file's path, in the batch's order. */
export function batchMatches(text: WorkspaceSearchBatchText): WorkspaceMatch[] {
  const batch = JSON.parse(text) as WorkspaceSearchBatch;
  const matches: WorkspaceMatch[] = [];
  for (const { path, matches: found } of batch.files) {
    for (const [line, matchStart, matchEnd, lineText] of found) {
      matches.push({ path, line, lineText: lineText ?? null, matchStart, matchEnd });
    }
  }
  return matches;
}

export function searchWorkspace(
  roots: readonly string[],
  recent: readonly string[],
  query: string,
  options: WorkspaceSearchOptions = {},
): Promise<WorkspaceSearchResult> {
  const trimmed = query.trim();
  if (trimmed === '') return Promise.resolve({ matches: [], fileCount: 0 });
  const { signal } = options;
  if (signal?.aborted) return Promise.reject(abortError());
  const searchId = crypto.randomUUID();
  const matches: WorkspaceMatch[] = [];
  let active = true;
  const channel = Channel<WorkspaceSearchBatchText>();
  channel.onmessage = (batch) => {
    if (!active) return;
    const start = performance.now();
    const found = batchMatches(batch);
    // One push per match: spreading a batch of thousands would pass them
    // all as arguments.
    for (const match of found) matches.push(match);
    options.onMatches?.(found);
    measure('batch', start);
  };

  return new Promise<WorkspaceSearchResult>((resolve, reject) => {
    const end = () => {
      active = false;
      signal?.removeEventListener('abort', onAbort);
    };
    function onAbort() {
      if (!active) return;
      end();
      cancelWorkspaceSearch(searchId).catch(() => undefined);
      reject(abortError());
    }
    signal?.addEventListener('abort', onAbort);
    searchWorkspaceFiles(
      {
        roots,
        recent,
        query: trimmed,
        filenameOnly: options.filenameOnly ?? false,
        useRegex: options.useRegex ?? false,
      },
      searchId,
      channel,
    ).then(
      ({ fileCount }) => {
        if (!active) return;
        end();
        resolve({ matches, fileCount });
      },
      (error: unknown) => {
        if (!active) return;
        end();
        reject(error);
      },
    );
  });
}
