// Find and replace in the active document. Each request (text, query,
// options) is searched in a worker 120 ms after it last changed; a newer
// request ends a running worker, so a runaway pattern never holds the page.
// The answer counts only for the request it answers, and replacing acts
// only on an answer for the text as it stands.
import { X } from 'lucide-react';
import { useEffect, useMemo, useRef, useState, type KeyboardEvent, type ReactNode } from 'react';
import { translate, type Locale } from '../../base/messages';
import { closeOnBackdropPress, useModalEscape } from '../../base/ui';
import {
  isValidPattern,
  matchLineText,
  replaceAllMatches,
  replaceOneMatch,
  unpackMatches,
  type DocumentMatch,
  type DocumentSearchRequest,
} from './documentSearch';
import { SearchResultPages, SnippetView } from './SearchResultPages';
import { pageOffsetOf, resultPageSize, snippetOf } from './snippet';

export const documentSearchDelayMs = 120;

export interface DocumentSearchDialogProps {
  locale: Locale;
  text: string;
  editable: boolean;
  initialReplace: boolean;
  initialQuery: string;
  /** Raised when the App asks for replace while the dialog is open. */
  replaceRequest: number;
  previewMatch(match: DocumentMatch | null): void;
  replaceContent(text: string, line: number): void;
  close(): void;
}

type Answer =
  | { request: DocumentSearchRequest; matches: DocumentMatch[] }
  | { request: DocumentSearchRequest; failed: true };

function sameRequest(a: DocumentSearchRequest, b: DocumentSearchRequest): boolean {
  return (
    a.text === b.text && a.query === b.query && a.matchCase === b.matchCase && a.regex === b.regex
  );
}

/** Starts the search worker; tests and other pages may replace how. */
export function startSearchWorker(): Worker {
  return new Worker(new URL('./documentSearch.worker.ts', import.meta.url), { type: 'module' });
}

export function DocumentSearchDialog(props: DocumentSearchDialogProps) {
  const { locale, text, editable } = props;
  const t = (key: string, params?: Record<string, string | number>) =>
    translate(locale, key, params);
  const [query, setQuery] = useState(props.initialQuery);
  const [replacement, setReplacement] = useState('');
  const [showReplace, setShowReplace] = useState(props.initialReplace);
  const [matchCase, setMatchCase] = useState(false);
  const [regex, setRegex] = useState(false);
  const [current, setCurrent] = useState(0);
  const [answer, setAnswer] = useState<Answer | null>(null);
  const inputRef = useRef<HTMLInputElement>(null);
  const listRef = useRef<HTMLUListElement>(null);
  const latest = useRef(props);
  latest.current = props;

  const close = () => latest.current.close();
  // Named, so the window's find, replace and search keys know it.
  useModalEscape(true, close, { name: 'find' });

  useEffect(() => {
    inputRef.current?.focus();
    inputRef.current?.select();
  }, []);

  const firstReplaceRequest = useRef(props.replaceRequest);
  useEffect(() => {
    if (props.replaceRequest !== firstReplaceRequest.current) setShowReplace(true);
  }, [props.replaceRequest]);

  const invalid = regex && query !== '' && !isValidPattern(query);
  const request = useMemo<DocumentSearchRequest>(
    () => ({ text, query, matchCase, regex }),
    [text, query, matchCase, regex],
  );

  // One worker per request, started after the typing pause.
  useEffect(() => {
    if (query === '' || invalid) return;
    let worker: Worker | null = null;
    const timer = setTimeout(() => {
      try {
        worker = startSearchWorker();
      } catch {
        setAnswer({ request, failed: true });
        return;
      }
      worker.onmessage = (event: MessageEvent<Int32Array>) => {
        setAnswer({ request, matches: unpackMatches(event.data) });
        worker?.terminate();
        worker = null;
      };
      worker.onerror = () => {
        setAnswer({ request, failed: true });
        worker?.terminate();
        worker = null;
      };
      worker.postMessage(request);
    }, documentSearchDelayMs);
    return () => {
      clearTimeout(timer);
      worker?.terminate();
    };
  }, [request, query, invalid]);

  const answered = answer !== null && sameRequest(answer.request, request) ? answer : null;
  const matches = answered && 'matches' in answered ? answered.matches : null;
  const failed = answered !== null && 'failed' in answered;

  // The current match goes back to the first on a new query or option, and stays within the list.
  useEffect(() => setCurrent(0), [query, matchCase, regex]);
  const count = matches?.length ?? 0;
  const index = Math.min(current, Math.max(0, count - 1));
  const currentMatch = matches && count > 0 ? matches[index] : null;

  useEffect(() => {
    latest.current.previewMatch(currentMatch);
    // A new list holding the same match at the same place must not move the view again.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [currentMatch?.from, currentMatch?.to]);
  useEffect(() => () => latest.current.previewMatch(null), []);

  useEffect(() => {
    listRef.current
      ?.querySelector('.global-search-item.active')
      ?.scrollIntoView?.({ block: 'nearest' });
  }, [index]);

  const move = (delta: number) => {
    if (count === 0) return;
    setCurrent(Math.max(0, Math.min(count - 1, index + delta)));
  };

  const canReplace = editable && matches !== null && count > 0;
  const replaceCurrent = () => {
    if (!canReplace || !currentMatch || !answered) return;
    const next = replaceOneMatch(answered.request, text, currentMatch, replacement);
    if (next !== null) latest.current.replaceContent(next, currentMatch.line);
  };
  const replaceAll = () => {
    if (!canReplace || !matches || !answered) return;
    const next = replaceAllMatches(answered.request, text, matches, replacement);
    if (next !== null) latest.current.replaceContent(next, matches[0].line);
  };

  const onKeyDown = (event: KeyboardEvent) => {
    const mod = event.ctrlKey || event.metaKey;
    const key = event.key.toLowerCase();
    if (
      (event.metaKey && event.altKey && !event.shiftKey && key === 'f') ||
      (event.ctrlKey && !event.altKey && !event.shiftKey && key === 'h')
    ) {
      event.preventDefault();
      setShowReplace(true);
    } else if (mod && !event.altKey && key === 'f') {
      event.preventDefault();
      inputRef.current?.focus();
    } else if (event.key === 'ArrowDown') {
      event.preventDefault();
      move(1);
    } else if (event.key === 'ArrowUp') {
      event.preventDefault();
      move(-1);
    } else if (event.key === 'Enter' && !(event.target instanceof HTMLButtonElement)) {
      if (event.target === replaceRef.current) return;
      event.preventDefault();
      if (currentMatch) close();
    }
  };
  const replaceRef = useRef<HTMLInputElement>(null);

  const offset = pageOffsetOf(index);
  let body: ReactNode;
  if (query === '') body = <div className="global-search-hint">{t('documentSearch.hint')}</div>;
  else if (invalid)
    body = <div className="global-search-empty">{t('globalSearch.invalidRegex')}</div>;
  else if (failed) body = <div className="global-search-empty">{t('documentSearch.failed')}</div>;
  else if (matches === null) body = null;
  else if (count === 0)
    body = <div className="global-search-empty">{t('globalSearch.noResults')}</div>;
  else {
    body = (
      <ul className="global-search-list" ref={listRef}>
        {matches.slice(offset, offset + resultPageSize).map((match, i) => {
          const at = offset + i;
          const snippet = snippetOf(matchLineText(text, match), match.lineStart, match.lineEnd);
          return (
            <li
              key={match.from}
              className={at === index ? 'global-search-item active' : 'global-search-item'}
              onMouseDown={(event) => event.preventDefault()}
              onClick={() => {
                setCurrent(at);
                latest.current.previewMatch(match);
                close();
              }}
            >
              <span className="global-search-line">{t('status.line', { n: match.line })}</span>
              <SnippetView {...snippet} />
            </li>
          );
        })}
      </ul>
    );
  }

  return (
    <div className="modal-backdrop" onMouseDown={closeOnBackdropPress(close)}>
      <div
        className="modal global-search-modal document-search-modal"
        role="dialog"
        aria-modal="true"
        aria-label={t('documentSearch.placeholder')}
        onKeyDown={onKeyDown}
      >
        <div className="global-search-header">
          <button
            type="button"
            className={showReplace ? 'document-search-toggle active' : 'document-search-toggle'}
            title={t('documentSearch.toggleReplace')}
            aria-label={t('documentSearch.toggleReplace')}
            aria-expanded={showReplace}
            onClick={() => setShowReplace((shown) => !shown)}
          >
            ›
          </button>
          <div className="document-search-fields">
            <div className="document-search-row">
              <input
                ref={inputRef}
                className="global-search-input"
                placeholder={t('documentSearch.placeholder')}
                value={query}
                spellCheck={false}
                onChange={(event) => setQuery(event.target.value)}
              />
              <span className="document-search-status">
                {query === '' || invalid || failed
                  ? ''
                  : matches === null
                    ? t('globalSearch.searching')
                    : t('documentSearch.count', { n: count })}
              </span>
            </div>
            {showReplace ? (
              <div className="document-search-row">
                <input
                  ref={replaceRef}
                  className="global-search-input document-search-replace"
                  placeholder={t('documentSearch.replacePlaceholder')}
                  value={replacement}
                  spellCheck={false}
                  disabled={!editable}
                  onChange={(event) => setReplacement(event.target.value)}
                  onKeyDown={(event) => {
                    if (event.key === 'Enter') {
                      event.preventDefault();
                      replaceCurrent();
                    }
                  }}
                />
                <button
                  type="button"
                  className="btn-secondary"
                  disabled={!canReplace}
                  onClick={replaceCurrent}
                >
                  {t('documentSearch.replace')}
                </button>
                <button
                  type="button"
                  className="btn-secondary"
                  disabled={!canReplace}
                  onClick={replaceAll}
                >
                  {t('documentSearch.replaceAll')}
                </button>
              </div>
            ) : null}
          </div>
          {/* After both rows, so that Tab goes from the search field to the replace field. */}
          <button
            type="button"
            className="document-search-close"
            title={t('dialog.close')}
            aria-label={t('dialog.close')}
            onClick={close}
          >
            <X size={14} />
          </button>
        </div>
        <div className="global-search-options">
          <label>
            <input
              type="checkbox"
              checked={matchCase}
              onChange={(e) => setMatchCase(e.target.checked)}
            />
            {t('documentSearch.caseSensitive')}
          </label>
          <label>
            <input type="checkbox" checked={regex} onChange={(e) => setRegex(e.target.checked)} />
            {t('globalSearch.regex')}
          </label>
          {editable ? null : (
            <span className="document-search-readonly">{t('documentSearch.readOnly')}</span>
          )}
        </div>
        <div className="global-search-body">
          {body}
          {matches && count > resultPageSize ? (
            <SearchResultPages locale={locale} offset={offset} total={count} select={setCurrent} />
          ) : null}
        </div>
      </div>
    </div>
  );
}
