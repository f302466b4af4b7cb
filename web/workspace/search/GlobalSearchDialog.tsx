// Search in files: the query with its options ("file names only", "regular
// expression"), searched 280 ms after typing stops across the workspace
// folders; results grouped by file, 100 per page. Matches show as the back
// end finds them (the first batch at once, then at most one update per
// frame), with "searching" beside the options until the search ends. Only
// the newest search may set results; a change aborts the running one. What
// shows is tied to the request it answers, so a change shows "searching" in
// its very first frame, never the previous search's results or "no results".
import { Search } from 'lucide-react';
import {
  memo,
  useCallback,
  useEffect,
  useMemo,
  useRef,
  useState,
  type KeyboardEvent,
  type ReactNode,
  type RefObject,
} from 'react';
import { flushSync } from 'react-dom';
import { translate, type Locale } from '../../base/messages';
import { closeOnBackdropPress, useModalEscape } from '../../base/ui';
import { baseName, dirName } from '..';
import { isValidPattern } from './documentSearch';
import { SearchResultPages, SnippetView } from './SearchResultPages';
import { pageOffsetOf, resultPageSize, snippetOf } from './snippet';
import {
  fillLineTexts,
  searchWorkspace,
  WorkspaceResults,
  type LineCache,
  type WorkspaceMatch,
} from './workspaceSearch';

export const globalSearchDelayMs = 280;

/** What a search is asked: the query and options over the roots. */
interface SearchRequest {
  query: string;
  filenameOnly: boolean;
  regex: boolean;
  roots: readonly string[];
}

/** Matches of a request's search, as far as they have come; `count` of them show. */
interface ShownResults {
  request: SearchRequest | null;
  results: WorkspaceResults;
  count: number;
}

const noResults: ShownResults = { request: null, results: new WorkspaceResults(), count: 0 };

/** How a request's search ended. */
interface SearchEnd {
  request: SearchRequest;
  failed: boolean;
}

export interface GlobalSearchDialogProps {
  locale: Locale;
  roots: readonly string[];
  openResult(path: string, line: number): void;
  openFolder(): void;
  close(): void;
}

export function GlobalSearchDialog({
  locale,
  roots,
  openResult,
  openFolder,
  close,
}: GlobalSearchDialogProps) {
  const t = (key: string, params?: Record<string, string | number>) =>
    translate(locale, key, params);
  const [query, setQuery] = useState('');
  const [filenameOnly, setFilenameOnly] = useState(false);
  const [regex, setRegex] = useState(false);
  const hasScope = roots.length > 0;
  const invalid = regex && query.trim() !== '' && !isValidPattern(query.trim());
  const request = useMemo<SearchRequest>(
    () => ({ query, filenameOnly, regex, roots }),
    [query, filenameOnly, regex, roots],
  );
  const wanted = query.trim() !== '' && hasScope && !invalid;
  // The results grow as batches come in; `count` is how many of them show
  // (a new object each update, so React sees it). Those of another request
  // than the current one do not show.
  const [shown, setShown] = useState(noResults);
  const forRequest = shown.request === request ? shown : noResults;
  const { results, count } = forRequest;
  const [fileCount, setFileCount] = useState(0);
  const [ended, setEnded] = useState<SearchEnd | null>(null);
  const answered = ended !== null && ended.request === request;
  // Searching from the change on, until this request's search has ended.
  const searching = wanted && !answered;
  const failed = wanted && answered && ended.failed;
  const [current, setCurrent] = useState(0);
  const inputRef = useRef<HTMLInputElement>(null);
  const listRef = useRef<HTMLDivElement>(null);
  // Named, so the window's find, replace and search keys know it.
  useModalEscape(true, close, { name: 'globalSearch' });

  // The field has the focus on opening, and again once a folder is open: the
  // "open folder" button that had it is gone then, and the query is next.
  useEffect(() => inputRef.current?.focus(), [hasScope]);

  useEffect(() => {
    if (!wanted) {
      setShown(noResults);
      setFileCount(0);
      return;
    }
    setShown(noResults);
    setCurrent(0);
    const controller = new AbortController();
    // The list shows the first batch at once, then at most one update per
    // frame. The first results and the end are drawn in the task that
    // brought them, not in one React would queue after it: on a busy
    // machine each task more is another wait for the page's thread.
    let frame = 0;
    let found: WorkspaceResults | null = null;
    const show = () => {
      frame = 0;
      if (found && !controller.signal.aborted)
        setShown({ request, results: found, count: found.length });
    };
    const onMatches = (matches: WorkspaceResults, from: number) => {
      found = matches;
      if (from === 0) flushSync(show);
      else if (frame === 0) frame = requestAnimationFrame(show);
    };
    const timer = setTimeout(() => {
      searchWorkspace(request.roots, [], request.query, {
        filenameOnly: request.filenameOnly,
        useRegex: request.regex,
        signal: controller.signal,
        onMatches,
      }).then(
        (result) => {
          if (controller.signal.aborted) return;
          if (frame !== 0) cancelAnimationFrame(frame);
          frame = 0;
          // The current match stays where the keys moved it while the
          // batches came in (it was the first when the search began).
          flushSync(() => {
            setShown({ request, results: result.matches, count: result.matches.length });
            setFileCount(result.fileCount);
            setEnded({ request, failed: false });
          });
        },
        () => {
          if (controller.signal.aborted) return;
          setShown(noResults);
          setFileCount(0);
          setEnded({ request, failed: true });
        },
      );
    }, globalSearchDelayMs);
    return () => {
      clearTimeout(timer);
      if (frame !== 0) cancelAnimationFrame(frame);
      controller.abort();
    };
  }, [request, wanted]);

  // Matches past the first thousand come without their lines: those of the
  // page shown are read from their files (once per file and search).
  const lineCache = useRef<LineCache>(new Map());
  useEffect(() => {
    lineCache.current = new Map();
  }, [query, filenameOnly, regex, roots]);
  const index = Math.min(current, Math.max(0, count - 1));
  const pageStart = pageOffsetOf(index);
  const pageEnd = Math.min(count, pageStart + resultPageSize);
  // Bumped when lines were read into the page's matches, to draw them.
  const [linesRead, setLinesRead] = useState(0);
  useEffect(() => {
    const cache = lineCache.current;
    // The lines are filled into the match objects themselves (the results
    // keep them), and drawn unless a newer search has begun since.
    void fillLineTexts(results.slice(pageStart, pageEnd), cache).then((changed) => {
      if (changed && cache === lineCache.current) setLinesRead((n) => n + 1);
    });
  }, [results, pageStart, pageEnd]);
  useEffect(() => {
    listRef.current
      ?.querySelector('.global-search-item.active')
      ?.scrollIntoView?.({ block: 'nearest' });
  }, [index]);

  const open = useCallback(
    (match: WorkspaceMatch) => {
      openResult(match.path, match.line);
      close();
    },
    [openResult, close],
  );

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      event.preventDefault();
      if (count === 0) return;
      const delta = event.key === 'ArrowDown' ? 1 : -1;
      setCurrent(Math.max(0, Math.min(count - 1, index + delta)));
    } else if (event.key === 'Enter' && !(event.target instanceof HTMLButtonElement)) {
      event.preventDefault();
      const match = index < count ? results.at(index) : undefined;
      if (match) open(match);
    }
  };

  const offset = pageStart;
  let body: ReactNode;
  if (!hasScope) {
    body = (
      <div className="global-search-empty">
        <p>{t('globalSearch.noScope')}</p>
        <button type="button" className="btn-secondary" onClick={openFolder}>
          {t('globalSearch.openFolder')}
        </button>
      </div>
    );
  } else if (invalid || failed) {
    body = <div className="global-search-empty">{t('globalSearch.invalidRegex')}</div>;
  } else if (searching && count === 0) {
    body = (
      <div className="global-search-loading">
        <span className="global-search-spinner" aria-hidden />
        {t('globalSearch.searching')}
      </div>
    );
  } else if (query.trim() !== '' && count === 0) {
    body = <div className="global-search-empty">{t('globalSearch.noResults')}</div>;
  } else if (count > 0) {
    body = (
      <ResultList
        locale={locale}
        results={results}
        start={pageStart}
        end={pageEnd}
        index={index}
        linesRead={linesRead}
        listRef={listRef}
        select={setCurrent}
        open={open}
      />
    );
  } else {
    body = <div className="global-search-hint">{t('globalSearch.hint', { n: fileCount })}</div>;
  }

  return (
    <div className="modal-backdrop" onMouseDown={closeOnBackdropPress(close)}>
      <div
        className="modal global-search-modal"
        role="dialog"
        aria-modal="true"
        aria-label={t('globalSearch.placeholder')}
        onKeyDown={onKeyDown}
      >
        <div className="global-search-header">
          <Search size={15} aria-hidden className="global-search-icon" />
          <input
            ref={inputRef}
            className="global-search-input"
            placeholder={t('globalSearch.placeholder')}
            value={query}
            spellCheck={false}
            onChange={(event) => setQuery(event.target.value)}
          />
        </div>
        <div className="global-search-options">
          <label>
            <input
              type="checkbox"
              checked={filenameOnly}
              onChange={(e) => setFilenameOnly(e.target.checked)}
            />
            {t('globalSearch.filenameOnly')}
          </label>
          <label>
            <input type="checkbox" checked={regex} onChange={(e) => setRegex(e.target.checked)} />
            {t('globalSearch.regex')}
          </label>
          {searching && count > 0 && (
            <span className="global-search-progress">
              <span className="global-search-spinner" aria-hidden />
              {t('globalSearch.searching')}
            </span>
          )}
        </div>
        <div className="global-search-body">
          {body}
          <SearchResultPages locale={locale} offset={offset} total={count} select={setCurrent} />
        </div>
      </div>
    </div>
  );
}

interface ResultListProps {
  locale: Locale;
  results: WorkspaceResults;
  /** The page: the matches from `start` up to (not including) `end`. */
  start: number;
  end: number;
  /** The current match. */
  index: number;
  /** Changes when lines were read into the page's matches. */
  linesRead: number;
  listRef: RefObject<HTMLDivElement>;
  select(index: number): void;
  open(match: WorkspaceMatch): void;
}

/**
 * One page of results grouped by file. Drawn again only when the page, the
 * current match or its lines change: while a search runs, a batch past the
 * page changes only the count.
 */
const ResultList = memo(function ResultList({
  locale,
  results,
  start,
  end,
  index,
  listRef,
  select,
  open,
}: ResultListProps) {
  const groups: Array<{ path: string; items: Array<{ match: WorkspaceMatch; at: number }> }> = [];
  const byPath = new Map<string, (typeof groups)[number]>();
  results.slice(start, end).forEach((match, i) => {
    let group = byPath.get(match.path);
    if (!group) {
      group = { path: match.path, items: [] };
      byPath.set(match.path, group);
      groups.push(group);
    }
    group.items.push({ match, at: start + i });
  });
  return (
    <div className="global-search-list" ref={listRef}>
      {groups.map((group) => (
        <div key={group.path} className="global-search-group">
          <div className="global-search-file" title={group.path}>
            <span className="global-search-file-name">{baseName(group.path)}</span>
            <span className="global-search-file-dir">{dirName(group.path)}</span>
          </div>
          {group.items.map(({ match, at }) => (
            <div
              key={at}
              className={at === index ? 'global-search-item active' : 'global-search-item'}
              onMouseEnter={() => select(at)}
              onClick={() => open(match)}
            >
              <span className="global-search-line">
                {translate(locale, 'status.line', { n: match.line })}
              </span>
              <SnippetView {...snippetOf(match.lineText ?? '', match.matchStart, match.matchEnd)} />
            </div>
          ))}
        </div>
      ))}
    </div>
  );
});
