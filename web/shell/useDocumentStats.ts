// The status bar's figures as a React value, recounted as the text changes
// (a large text after typing pauses). While the active tab's editor holds
// the text, the counts come from the editor, which counts only the pieces
// an edit changed; otherwise the whole text is counted.
import { useRef } from 'react';
import type { Locale } from '../base/messages';
import { countText } from '../base';
import {
  useDocumentStore,
  tabEditor,
  deferredTextDelayMs,
  deferredTextLength,
  useTextValue,
} from '../workspace';
import { statsFromCounts, type DocumentStats } from './documentStats';

/** Texts longer than this (in UTF-16 units) are counted after a pause instead of per change. */
export const deferredStatsLength = deferredTextLength;
/** The pause after the last change before a large text is counted again. */
export const deferredStatsDelayMs = deferredTextDelayMs;

/**
 * The figures of a tab's text: its mounted editor's counts when it holds
 * that text, else the text counted; null while that editor holds an edit
 * it has not reported yet (its text is a keystroke ahead of `text`, whose
 * whole count would be wasted: the reported text is counted after the next
 * pause instead).
 */
export function tabDocumentStats(
  tabId: string,
  text: string,
  locale: Locale,
): DocumentStats | null {
  const editor = tabEditor(tabId);
  const fromEditor = editor?.textCounts(text);
  if (fromEditor) return statsFromCounts(fromEditor, locale);
  return editor?.hasUnreportedEdit() ? null : statsFromCounts(countText(text), locale);
}

/** The figures of `text`, the active tab's text; the last ones stand while an edit is still to be reported. */
export function useDocumentStats(text: string, locale: Locale): DocumentStats {
  const activeId = useDocumentStore((state) => state.activeId);
  const key = `${activeId}\n${locale}`;
  const last = useRef<{ key: string; stats: DocumentStats } | null>(null);
  return useTextValue(text, key, (current) => {
    const kept = last.current?.key === key ? last.current.stats : null;
    const stats =
      tabDocumentStats(activeId, current, locale) ??
      kept ??
      statsFromCounts(countText(current), locale);
    last.current = { key, stats };
    return stats;
  });
}
