// The status bar's figures as a React value, recounted as the text changes
// (a large text after typing pauses). While the active tab's editor holds
// the text, the counts come from the editor, which counts only the pieces
// an edit changed; otherwise the whole text is counted.
import type { Locale } from '../base/messages';
import { countText } from '../base/textCounts';
import { useDocumentStore } from '../workspace/documentStore';
import { tabEditor } from '../workspace/tabEditors';
import { deferredTextDelayMs, deferredTextLength, useTextValue } from '../workspace/useTextValue';
import { statsFromCounts, type DocumentStats } from './documentStats';

/** Texts longer than this (in UTF-16 units) are counted after a pause instead of per change. */
export const deferredStatsLength = deferredTextLength;
/** The pause after the last change before a large text is counted again. */
export const deferredStatsDelayMs = deferredTextDelayMs;

/** The figures of a tab's text: its mounted editor's counts when it holds that text. */
export function tabDocumentStats(tabId: string, text: string, locale: Locale): DocumentStats {
  return statsFromCounts(tabEditor(tabId)?.textCounts(text) ?? countText(text), locale);
}

/** The figures of `text`, the active tab's text. */
export function useDocumentStats(text: string, locale: Locale): DocumentStats {
  const activeId = useDocumentStore((state) => state.activeId);
  return useTextValue(text, `${activeId}\n${locale}`, (current) =>
    tabDocumentStats(activeId, current, locale),
  );
}
