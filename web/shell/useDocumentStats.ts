// The status bar's figures as a React value: a small text is counted on
// every change; a large one a moment after typing pauses, so a keystroke in
// a multi-megabyte document does not wait for a count of all of it.
import { useEffect, useMemo, useState } from 'react';
import type { Locale } from '../app/messages';
import { documentStats, type DocumentStats } from './documentStats';

/** Texts longer than this (in UTF-16 units) are counted after a pause instead of per change. */
export const deferredStatsLength = 200_000;
/** The pause after the last change before a large text is counted again. */
export const deferredStatsDelayMs = 250;

export function useDocumentStats(text: string, locale: Locale): DocumentStats {
  const large = text.length > deferredStatsLength;
  const immediate = useMemo(
    () => (large ? null : documentStats(text, locale)),
    [text, locale, large],
  );
  const [deferred, setDeferred] = useState<DocumentStats>(() => documentStats(text, locale));
  useEffect(() => {
    if (!large) return;
    const timer = setTimeout(() => setDeferred(documentStats(text, locale)), deferredStatsDelayMs);
    return () => clearTimeout(timer);
  }, [text, locale, large]);
  return immediate ?? deferred;
}
