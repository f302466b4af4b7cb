// The status bar's figures as a React value, recounted as the text changes
// (a large text after typing pauses).
import type { Locale } from '../base/messages';
import { deferredTextDelayMs, deferredTextLength, useTextValue } from '../workspace/useTextValue';
import { documentStats, type DocumentStats } from './documentStats';

/** Texts longer than this (in UTF-16 units) are counted after a pause instead of per change. */
export const deferredStatsLength = deferredTextLength;
/** The pause after the last change before a large text is counted again. */
export const deferredStatsDelayMs = deferredTextDelayMs;

export function useDocumentStats(text: string, locale: Locale): DocumentStats {
  return useTextValue(text, locale, (current) => documentStats(current, locale));
}
