// Search across the workspace's Markdown files. The back end lists, reads
// and matches them (`search_workspace`: plain text ignoring case, or
// regular expressions) off the window's thread and sends the matches in
// batches, in list order, as it finds them (a large first file may come in
// two parts in a row, its first lines' matches and then the rest); the page
// keeps them as they came (per part, flat numbers) and makes a match object
// only for a match it shows. An aborted search is cancelled in the back end and rejects with an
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
import { lastStartingAtOrBefore } from '../../base';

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
  /**
   * Called for each batch as it arrives, before the search resolves: the
   * matches so far, in list order, and the index of the batch's first.
   */
  onMatches?: (matches: WorkspaceResults, from: number) => void;
}

export interface WorkspaceSearchResult {
  matches: WorkspaceResults;
  fileCount: number;
}

/** One file's part of the results, as its batch gave it. */
interface FileResults {
  path: string;
  /** The index of the file's first match among all the results. */
  first: number;
  /** Three numbers a match: line, matchStart, matchEnd. */
  numbers: number[];
  /** The line texts of the file's first matches. */
  lines: string[];
  /** The match objects made so far, by their index in the file. */
  made: WorkspaceMatch[];
}

/**
 * The matches of a search in files, in list order, kept as the batches
 * sent them: per file, its path once and three numbers a match. A match's
 * object is made when it is first asked for and kept from then on (so
 * `fillLineTexts` can fill it in), which keeps a search of a hundred
 * thousand matches from making as many objects when a page of them shows.
 */
export class WorkspaceResults {
  private readonly files: FileResults[] = [];
  /** The number of matches. */
  length = 0;

  /** Adds a batch's files after those already in; answers the number of matches added. */
  add(text: WorkspaceSearchBatchText): number {
    const batch = JSON.parse(text) as WorkspaceSearchBatch;
    const before = this.length;
    for (const { path, matches: numbers, lines } of batch.files) {
      const count = Math.floor(numbers.length / 3);
      if (count === 0) continue;
      this.files.push({ path, first: this.length, numbers, lines: lines ?? [], made: [] });
      this.length += count;
    }
    return this.length - before;
  }

  /** The match at `index` (the same object each time), or undefined past the end. */
  at(index: number): WorkspaceMatch | undefined {
    if (!Number.isInteger(index) || index < 0 || index >= this.length) return undefined;
    const files = this.files;
    const file = files[lastStartingAtOrBefore(files.length, (i) => files[i].first, index)];
    const k = index - file.first;
    let match = file.made[k];
    if (!match) {
      match = {
        path: file.path,
        line: file.numbers[3 * k],
        lineText: file.lines[k] ?? null,
        matchStart: file.numbers[3 * k + 1],
        matchEnd: file.numbers[3 * k + 2],
      };
      file.made[k] = match;
    }
    return match;
  }

  /** The matches from `from` up to (not including) `to`, clamped to the results. */
  slice(from = 0, to = this.length): WorkspaceMatch[] {
    const matches: WorkspaceMatch[] = [];
    for (let index = Math.max(0, from); index < Math.min(to, this.length); index += 1) {
      matches.push(this.at(index)!);
    }
    return matches;
  }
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
  const results = new WorkspaceResults();
  results.add(text);
  return results.slice();
}

export function searchWorkspace(
  roots: readonly string[],
  recent: readonly string[],
  query: string,
  options: WorkspaceSearchOptions = {},
): Promise<WorkspaceSearchResult> {
  const trimmed = query.trim();
  if (trimmed === '') return Promise.resolve({ matches: new WorkspaceResults(), fileCount: 0 });
  const { signal } = options;
  if (signal?.aborted) return Promise.reject(abortError());
  const searchId = crypto.randomUUID();
  const matches = new WorkspaceResults();
  let active = true;
  const channel = Channel<WorkspaceSearchBatchText>();
  channel.onmessage = (batch) => {
    if (!active) return;
    const start = performance.now();
    const from = matches.length;
    if (matches.add(batch) > 0) options.onMatches?.(matches, from);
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
