// Editor view states of open documents (the record is the editor's): its
// validity check and how it survives a change of the whole text (a reload
// from disk). A mounted editor answers for its tab through `tabViewState`.
import { normalizeLineBreaks } from '../base';
import type { DocumentViewState } from '../editor';

export type { DocumentViewState };

function isOffset(value: unknown): boolean {
  return typeof value === 'number' && Number.isSafeInteger(value) && value >= 0;
}

function isDistance(value: unknown): boolean {
  return typeof value === 'number' && Number.isFinite(value) && value >= 0;
}

/** Whether a value (for example one read from a session file) is a usable view state. */
export function isValidViewState(value: unknown): value is DocumentViewState {
  if (typeof value !== 'object' || value === null) return false;
  const v = value as Record<string, unknown>;
  return (
    isOffset(v.anchor) &&
    isOffset(v.head) &&
    isOffset(v.scrollAnchor) &&
    isDistance(v.scrollOffset) &&
    isDistance(v.scrollLeft)
  );
}

/**
 * Carries a view state across a replacement of the whole text: positions
 * before the changed region stay, positions after it move by the change in
 * length, positions inside it are kept but limited to the region's new end.
 * Line breaks are compared in LF form, so a reload that only changes CRLF to
 * LF moves nothing.
 */
export function rebaseViewState(
  state: DocumentViewState,
  oldText: string,
  newText: string,
): DocumentViewState {
  const before = normalizeLineBreaks(oldText);
  const after = normalizeLineBreaks(newText);
  const shortest = Math.min(before.length, after.length);
  let prefix = 0;
  while (prefix < shortest && before.charCodeAt(prefix) === after.charCodeAt(prefix)) prefix += 1;
  let endOld = before.length;
  let endNew = after.length;
  while (
    endOld > prefix &&
    endNew > prefix &&
    before.charCodeAt(endOld - 1) === after.charCodeAt(endNew - 1)
  ) {
    endOld -= 1;
    endNew -= 1;
  }
  const map = (position: number): number => {
    const x = Math.min(position, before.length);
    if (x < prefix) return x;
    if (x >= endOld) return x + (endNew - endOld);
    return Math.min(x, endNew);
  };
  const rebased: DocumentViewState = {
    anchor: map(state.anchor),
    head: map(state.head),
    scrollAnchor: map(state.scrollAnchor),
    scrollOffset: state.scrollOffset,
    scrollLeft: state.scrollLeft,
  };
  if (state.tableCell)
    rebased.tableCell = { ...state.tableCell, table: map(state.tableCell.table) };
  return rebased;
}
