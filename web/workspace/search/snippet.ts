// The snippet of a match shown in result lists: up to 40 characters before
// it (longer text shortened with a leading "…"), the match, and up to 60
// after it (a trailing "…" when longer).

export interface Snippet {
  before: string;
  match: string;
  after: string;
}

const beforeLimit = 40;
const afterLimit = 60;

export function snippetOf(lineText: string, start: number, end: number): Snippet {
  const before = lineText.slice(0, start);
  const after = lineText.slice(end);
  return {
    before: before.length > beforeLimit ? '…' + before.slice(-beforeLimit) : before,
    match: lineText.slice(start, end),
    after: after.length > afterLimit ? after.slice(0, afterLimit) + '…' : after,
  };
}

/** Matches per result page. */
export const resultPageSize = 100;

/** The offset of the page holding match `index`. */
export function pageOffsetOf(index: number): number {
  return Math.floor(Math.max(0, index) / resultPageSize) * resultPageSize;
}

/** The pager's text: "1–100 / 250". */
export function pageLabel(offset: number, total: number): string {
  return `${offset + 1}–${Math.min(offset + resultPageSize, total)} / ${total}`;
}
