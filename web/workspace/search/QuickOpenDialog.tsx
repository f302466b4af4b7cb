// Quick open: the workspace's Markdown files and the recent ones, filtered
// and ranked by name as the person types (at most 40 shown); Enter or a
// click opens one.
import { useEffect, useMemo, useRef, useState } from 'react';
import { translate, type Locale } from '../../base/messages';
import { closeOnBackdropPress, useModalEscape } from '../../base/ui';
import { baseName, dirName } from '..';
import { listWorkspaceFiles } from './workspaceFiles';
import { quickOpenScore } from './workspaceSearch';

export const quickOpenLimit = 40;

export interface QuickOpenDialogProps {
  locale: Locale;
  roots: readonly string[];
  recentFiles: readonly string[];
  currentPath: string | null;
  open(path: string): void;
  close(): void;
}

/** The files to show: the first 40 in list order, or by score (ties keep list order). */
export function rankQuickOpen(files: readonly string[], query: string): string[] {
  if (query.trim() === '') return files.slice(0, quickOpenLimit);
  return files
    .map((path, order) => ({ path, order, score: quickOpenScore(query, path) }))
    .filter((item) => item.score > 0)
    .sort((a, b) => b.score - a.score || a.order - b.order)
    .slice(0, quickOpenLimit)
    .map((item) => item.path);
}

export function QuickOpenDialog({
  locale,
  roots,
  recentFiles,
  currentPath,
  open,
  close,
}: QuickOpenDialogProps) {
  const t = (key: string) => translate(locale, key);
  const [files, setFiles] = useState<string[]>([]);
  const [loading, setLoading] = useState(true);
  const [query, setQuery] = useState('');
  const [current, setCurrent] = useState(0);
  const inputRef = useRef<HTMLInputElement>(null);
  const listRef = useRef<HTMLUListElement>(null);
  useModalEscape(true, close);

  useEffect(() => inputRef.current?.focus(), []);

  useEffect(() => {
    let cancelled = false;
    setLoading(true);
    listWorkspaceFiles(roots, recentFiles).then(
      (list) => {
        if (cancelled) return;
        setFiles(list);
        setLoading(false);
      },
      () => {
        if (!cancelled) setLoading(false);
      },
    );
    return () => {
      cancelled = true;
    };
  }, [roots, recentFiles]);

  const shown = useMemo(() => rankQuickOpen(files, query), [files, query]);
  useEffect(() => setCurrent(0), [query]);
  const index = Math.min(current, Math.max(0, shown.length - 1));
  useEffect(() => {
    listRef.current
      ?.querySelector('.global-search-item.active')
      ?.scrollIntoView?.({ block: 'nearest' });
  }, [index]);

  const choose = (path: string) => {
    open(path);
    close();
  };

  return (
    <div className="modal-backdrop" onMouseDown={closeOnBackdropPress(close)}>
      <div
        className="modal global-search-modal quick-open-modal"
        role="dialog"
        aria-modal="true"
        aria-label={t('quickOpen.placeholder')}
        onKeyDown={(event) => {
          if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
            event.preventDefault();
            const delta = event.key === 'ArrowDown' ? 1 : -1;
            setCurrent(Math.max(0, Math.min(shown.length - 1, index + delta)));
          } else if (event.key === 'Enter') {
            event.preventDefault();
            if (shown[index]) choose(shown[index]);
          }
        }}
      >
        <div className="global-search-header">
          <input
            ref={inputRef}
            className="global-search-input"
            placeholder={t('quickOpen.placeholder')}
            value={query}
            spellCheck={false}
            onChange={(event) => setQuery(event.target.value)}
          />
          {loading ? (
            <span className="quick-open-loading">{t('globalSearch.searching')}</span>
          ) : null}
        </div>
        <div className="global-search-body">
          {shown.length === 0 ? (
            <div className="global-search-empty">
              {loading ? t('globalSearch.searching') : t('quickOpen.noResults')}
            </div>
          ) : (
            <ul className="global-search-list" ref={listRef}>
              {shown.map((path, i) => (
                <li
                  key={path}
                  className={i === index ? 'global-search-item active' : 'global-search-item'}
                  title={path}
                  onMouseEnter={() => setCurrent(i)}
                  onClick={() => choose(path)}
                >
                  <span className="quick-open-name">{baseName(path)}</span>
                  {path === currentPath ? (
                    <span className="quick-open-current">{t('quickOpen.current')}</span>
                  ) : null}
                  <span className="quick-open-dir">{dirName(path)}</span>
                </li>
              ))}
            </ul>
          )}
        </div>
      </div>
    </div>
  );
}
