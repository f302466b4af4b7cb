// Search across the workspace's Markdown files: plain (case-insensitive,
// offsets on the original text) in the page, regular expressions in the
// back end (`search_regex`). Files are read 12 at a time; the search
// yields between batches so the page keeps drawing, and stops with an
// abort error when its signal is aborted.
import { readTextFile, searchRegex, type SearchMatch } from '../../platform';
import { baseName } from '../paths';
import { findFolded, foldCase, foldQuery } from './caseFold';
import { listWorkspaceFiles } from './workspaceFiles';

export interface WorkspaceMatch extends SearchMatch {
  path: string;
}

export interface WorkspaceSearchOptions {
  filenameOnly?: boolean;
  useRegex?: boolean;
  signal?: AbortSignal;
}

export interface WorkspaceSearchResult {
  matches: WorkspaceMatch[];
  fileCount: number;
}

/** The same bounds `search_regex` answers within, so both modes agree. */
export const maxMatchesPerDocument = 10_000;
export const maxLineTextPerDocument = 16 * 1024 * 1024;

const readBatch = 12;
const nameBatch = 50;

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

function abortError(): Error {
  return new DOMException('The search was aborted', 'AbortError');
}

function checkAborted(signal: AbortSignal | undefined): void {
  if (signal?.aborted) throw abortError();
}

/** Work between two yields at most, so the page still draws about every frame. */
const yieldEveryMs = 12;

/**
 * Lets the page draw a frame when the search has held it for a while. A
 * yield on every batch would cost more than the search: nested timers are
 * clamped to 4 ms each.
 */
function yieldToPage(since: number): Promise<number> {
  if (performance.now() - since < yieldEveryMs) return Promise.resolve(since);
  return new Promise((resolve) => setTimeout(() => resolve(performance.now()), 0));
}

/**
 * Plain search of one file: a case-insensitive occurrence in the name
 * first (line 1, the name as line text), then every non-overlapping
 * occurrence in every line, within the per-document bounds (the first
 * match is always answered).
 */
export function plainSearchFile(
  path: string,
  text: string,
  query: string,
  filenameOnly: boolean,
): WorkspaceMatch[] {
  const folded = foldQuery(query);
  const matches: WorkspaceMatch[] = [];
  if (folded === '') return matches;
  const name = baseName(path);
  const inName = findFolded(foldCase(name), folded, 1)[0];
  if (inName) {
    matches.push({ path, line: 1, lineText: name, matchStart: inName[0], matchEnd: inName[1] });
  }
  if (filenameOnly) return matches;
  let lineTextTotal = 0;
  let lineFrom = 0;
  let line = 1;
  while (lineFrom <= text.length) {
    let lineTo = text.indexOf('\n', lineFrom);
    if (lineTo < 0) lineTo = text.length;
    const lineText = text.slice(lineFrom, lineTo);
    // Most lines hold no match: test the cheap lower-cased copy first.
    if (lineText.toLowerCase().includes(folded) || /[\u0130\u03a3]/.test(lineText)) {
      for (const [start, end] of findFolded(foldCase(lineText), folded)) {
        if (matches.length >= maxMatchesPerDocument) return matches;
        if (matches.length > 0 && lineTextTotal + lineText.length > maxLineTextPerDocument) {
          return matches;
        }
        lineTextTotal += lineText.length;
        matches.push({ path, line, lineText, matchStart: start, matchEnd: end });
      }
    }
    if (lineTo >= text.length) break;
    lineFrom = lineTo + 1;
    line += 1;
  }
  return matches;
}

async function searchFile(
  path: string,
  text: string,
  query: string,
  options: WorkspaceSearchOptions,
): Promise<WorkspaceMatch[]> {
  if (options.useRegex) {
    const found = await searchRegex(baseName(path), text, query, options.filenameOnly ?? false);
    return found.map((match) => ({ ...match, path }));
  }
  return plainSearchFile(path, text, query, options.filenameOnly ?? false);
}

/**
 * Records a step's time as a performance measure ("vorlane:search:listing",
 * "vorlane:search:reading", "vorlane:search:matching", one per batch), so a
 * benchmark can print where a search spends its time.
 */
function measure(step: string, start: number): void {
  try {
    performance.measure(`vorlane:search:${step}`, { start, end: performance.now() });
  } catch {
    // A page without User Timing level 3 keeps no figures.
  }
}

export async function searchWorkspace(
  roots: readonly string[],
  recent: readonly string[],
  query: string,
  options: WorkspaceSearchOptions = {},
): Promise<WorkspaceSearchResult> {
  const trimmed = query.trim();
  if (trimmed === '') return { matches: [], fileCount: 0 };
  const { signal } = options;
  let mark = performance.now();
  const files = await listWorkspaceFiles(roots, recent);
  measure('listing', mark);
  checkAborted(signal);
  const matches: WorkspaceMatch[] = [];
  const batchSize = options.filenameOnly ? nameBatch : readBatch;
  let lastYield = performance.now();
  for (let start = 0; start < files.length; start += batchSize) {
    checkAborted(signal);
    const batch = files.slice(start, start + batchSize);
    mark = performance.now();
    const texts = options.filenameOnly
      ? batch.map(() => '')
      : await Promise.all(
          batch.map((path) =>
            readTextFile(path).then(
              (read) => read.content,
              () => null,
            ),
          ),
        );
    measure('reading', mark);
    checkAborted(signal);
    mark = performance.now();
    const found = await Promise.all(
      batch.map((path, i) => {
        const text = texts[i];
        return text === null ? [] : searchFile(path, text, trimmed, options);
      }),
    );
    measure('matching', mark);
    for (const list of found) matches.push(...list);
    lastYield = await yieldToPage(lastYield);
  }
  checkAborted(signal);
  return { matches, fileCount: files.length };
}
