// The pager under a long result list: previous page, "1–100 / 250", next
// page. Nothing for a list that fits one page.
import { ChevronLeft, ChevronRight } from 'lucide-react';
import { translate, type Locale } from '../../base/messages';
import { pageLabel, resultPageSize } from './snippet';

export interface SearchResultPagesProps {
  locale: Locale;
  offset: number;
  total: number;
  /** Makes the match at this offset the current one. */
  select(offset: number): void;
}

export function SearchResultPages({ locale, offset, total, select }: SearchResultPagesProps) {
  if (total <= resultPageSize) return null;
  const previous = translate(locale, 'search.previousPage');
  const next = translate(locale, 'search.nextPage');
  return (
    <div className="search-result-pages">
      <button
        type="button"
        title={previous}
        aria-label={previous}
        disabled={offset === 0}
        onClick={() => select(offset - resultPageSize)}
      >
        <ChevronLeft size={14} />
      </button>
      <span className="search-result-pages-text">{pageLabel(offset, total)}</span>
      <button
        type="button"
        title={next}
        aria-label={next}
        disabled={offset + resultPageSize >= total}
        onClick={() => select(offset + resultPageSize)}
      >
        <ChevronRight size={14} />
      </button>
    </div>
  );
}

/** A snippet as the result lists show it. */
export function SnippetView({
  before,
  match,
  after,
}: {
  before: string;
  match: string;
  after: string;
}) {
  return (
    <span className="global-search-snippet">
      {before}
      <mark className="global-search-mark">{match}</mark>
      {after}
    </span>
  );
}
