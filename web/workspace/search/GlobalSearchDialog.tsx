// Search in files: the query with its options ("file names only", "regular
// expression"), searched 280 ms after typing stops across the workspace
// folders; results grouped by file, 100 per page. Matches show as the back
// end finds them (the first batch at once, then at most one update per
// frame), with "searching" beside the options until the search ends. Only
// the newest search may set results; a change aborts the running one.
import { Search } from 'lucide-react';
import { useEffect, useRef, useState, type KeyboardEvent, type ReactNode } from 'react';
import { translate, type Locale } from '../../base/messages';
import { closeOnBackdropPress, useModalEscape } from '../../base/ui';
import { baseName, dirName } from '..';
import { isValidPattern } from './documentSearch';
import { SearchResultPages, SnippetView } from './SearchResultPages';
import { pageOffsetOf, resultPageSize, snippetOf } from './snippet';
import {
  fillLineTexts,
  searchWorkspace,
  type LineCache,
  type WorkspaceMatch,
} from './workspaceSearch';

export const globalSearchDelayMs = 280;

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
  const [matches, setMatches] = useState<WorkspaceMatch[]>([]);
  const [fileCount, setFileCount] = useState(0);
  const [searching, setSearching] = useState(false);
  const [failed, setFailed] = useState(false);
  const [current, setCurrent] = useState(0);
  const inputRef = useRef<HTMLInputElement>(null);
  const listRef = useRef<HTMLDivElement>(null);
  // Named, so the window's find, replace and search keys know it.
  useModalEscape(true, close, { name: 'globalSearch' });

  const hasScope = roots.length > 0;
  // The field has the focus on opening, and again once a folder is open: the
  // "open folder" button that had it is gone then, and the query is next.
  useEffect(() => inputRef.current?.focus(), [hasScope]);

  const invalid = regex && query.trim() !== '' && !isValidPattern(query.trim());

  useEffect(() => {
    setFailed(false);
    if (query.trim() === '' || !hasScope || invalid) {
      setMatches([]);
      setFileCount(0);
      setSearching(false);
      return;
    }
    setMatches([]);
    setCurrent(0);
    setSearching(true);
    const controller = new AbortController();
    // Batches gather here; the list shows the first at once, then at most
    // one update per frame (a new array each time, so React sees it).
    const found: WorkspaceMatch[] = [];
    let frame = 0;
    const show = () => {
      frame = 0;
      if (!controller.signal.aborted) setMatches(found.slice());
    };
    const onMatches = (batch: WorkspaceMatch[]) => {
      const first = found.length === 0;
      for (const match of batch) found.push(match);
      if (first) show();
      else if (frame === 0) frame = requestAnimationFrame(show);
    };
    const timer = setTimeout(() => {
      searchWorkspace(roots, [], query, {
        filenameOnly,
        useRegex: regex,
        signal: controller.signal,
        onMatches,
      }).then(
        (result) => {
          if (controller.signal.aborted) return;
          if (frame !== 0) cancelAnimationFrame(frame);
          frame = 0;
          // The current match stays where the keys moved it while the
          // batches came in (it was the first when the search began).
          setMatches(result.matches);
          setFileCount(result.fileCount);
          setSearching(false);
        },
        () => {
          if (controller.signal.aborted) return;
          setMatches([]);
          setFileCount(0);
          setFailed(true);
          setSearching(false);
        },
      );
    }, globalSearchDelayMs);
    return () => {
      clearTimeout(timer);
      if (frame !== 0) cancelAnimationFrame(frame);
      controller.abort();
    };
  }, [query, filenameOnly, regex, roots, hasScope, invalid]);

  // Matches past the first thousand come without their lines: those of the
  // page shown are read from their files (once per file and search).
  const lineCache = useRef<LineCache>(new Map());
  useEffect(() => {
    lineCache.current = new Map();
  }, [query, filenameOnly, regex, roots]);
  const index = Math.min(current, Math.max(0, matches.length - 1));
  const pageStart = pageOffsetOf(index);
  useEffect(() => {
    const cache = lineCache.current;
    // The lines are filled into the match objects themselves; a new array
    // draws them (unless a newer search has begun since).
    void fillLineTexts(matches.slice(pageStart, pageStart + resultPageSize), cache).then(
      (changed) => {
        if (changed && cache === lineCache.current) setMatches((list) => list.slice());
      },
    );
  }, [matches, pageStart]);
  useEffect(() => {
    listRef.current
      ?.querySelector('.global-search-item.active')
      ?.scrollIntoView?.({ block: 'nearest' });
  }, [index]);

  const open = (match: WorkspaceMatch) => {
    openResult(match.path, match.line);
    close();
  };

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      event.preventDefault();
      if (matches.length === 0) return;
      const delta = event.key === 'ArrowDown' ? 1 : -1;
      setCurrent(Math.max(0, Math.min(matches.length - 1, index + delta)));
    } else if (event.key === 'Enter' && !(event.target instanceof HTMLButtonElement)) {
      event.preventDefault();
      if (matches[index]) open(matches[index]);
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
  } else if (searching && matches.length === 0) {
    body = (
      <div className="global-search-loading">
        <span className="global-search-spinner" aria-hidden />
        {t('globalSearch.searching')}
      </div>
    );
  } else if (query.trim() !== '' && matches.length === 0) {
    body = <div className="global-search-empty">{t('globalSearch.noResults')}</div>;
  } else if (matches.length > 0) {
    const page = matches.slice(offset, offset + resultPageSize);
    const groups: Array<{ path: string; items: Array<{ match: WorkspaceMatch; at: number }> }> = [];
    const byPath = new Map<string, (typeof groups)[number]>();
    page.forEach((match, i) => {
      let group = byPath.get(match.path);
      if (!group) {
        group = { path: match.path, items: [] };
        byPath.set(match.path, group);
        groups.push(group);
      }
      group.items.push({ match, at: offset + i });
    });
    body = (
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
                onMouseEnter={() => setCurrent(at)}
                onClick={() => open(match)}
              >
                <span className="global-search-line">{t('status.line', { n: match.line })}</span>
                <SnippetView
                  {...snippetOf(match.lineText ?? '', match.matchStart, match.matchEnd)}
                />
              </div>
            ))}
          </div>
        ))}
      </div>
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
          {searching && matches.length > 0 && (
            <span className="global-search-progress">
              <span className="global-search-spinner" aria-hidden />
              {t('globalSearch.searching')}
            </span>
          )}
        </div>
        <div className="global-search-body">
          {body}
          <SearchResultPages
            locale={locale}
            offset={offset}
            total={matches.length}
            select={setCurrent}
          />
        </div>
      </div>
    </div>
  );
}
