// The headings of the active document as a React value, cheap to use on
// every keystroke: small texts are read at once, large ones a moment after
// typing pauses, and an unchanged list keeps its identity so nothing
// downstream re-renders. The tab's editor reads them from its syntax tree
// when it holds the text; otherwise the shared block scanner reads the text.
// Nothing is read while no outline shows them.
import { useRef } from 'react';
import { extractHeadings, type Heading } from '../base/markdown';
import { hasPendingEditorChanges } from '../editor/core/pendingReports';
import { useDocumentStore } from './documentStore';
import { tabEditor } from './tabEditors';
import { deferredTextDelayMs, deferredTextLength, useTextValue } from './useTextValue';

/** Texts longer than this (in UTF-16 units) are scanned after a pause instead of per keystroke. */
export const deferredHeadingScanLength = deferredTextLength;
/** The pause after the last change before a large text is scanned again. */
export const deferredHeadingScanDelayMs = deferredTextDelayMs;

/** True when both lists hold the same headings in the same order. */
export function sameHeadings(a: readonly Heading[], b: readonly Heading[]): boolean {
  if (a === b) return true;
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i += 1) {
    const x = a[i];
    const y = b[i];
    if (x.level !== y.level || x.line !== y.line || x.text !== y.text || x.anchor !== y.anchor) {
      return false;
    }
  }
  return true;
}

/**
 * The outline of a tab's text: its mounted editor's reading when the editor
 * holds that text, else the scanner's; null while an editor holds an edit
 * it has not reported yet (a large document's is reported after its frame
 * is drawn): its text is then a keystroke ahead of `text`, and scanning the
 * whole of an older text would be wasted, so the text the report brings is
 * read after the next pause instead.
 */
export function outlineHeadings(tabId: string, text: string): Heading[] | null {
  const fromEditor = tabEditor(tabId)?.headings(text);
  if (fromEditor) return fromEditor;
  return hasPendingEditorChanges() ? null : extractHeadings(text);
}

/**
 * The headings of `text`, the active tab's text, while `shown` (an outline
 * lists them); an empty list while not, so opening a large document with
 * the outline hidden costs no pass over it. Shown again, a large text's
 * headings follow after the usual pause.
 */
export function useHeadings(text: string, shown = true): Heading[] {
  const activeId = useDocumentStore((state) => state.activeId);
  const previous = useRef<Heading[]>([]);
  return useTextValue(shown ? text : '', shown ? activeId : null, (current) => {
    const next = outlineHeadings(activeId, current);
    if (next && !sameHeadings(previous.current, next)) previous.current = next;
    return previous.current;
  });
}
