// A value computed from a document's text, as a React value cheap to use on
// every keystroke: a small text is computed at once on each change; a large
// one once at mount and then a moment after typing pauses, so a keystroke in
// a multi-megabyte document does not wait for a pass over all of it.
import { useEffect, useMemo, useRef, useState } from 'react';

/** Texts longer than this (in UTF-16 units) are computed after a pause instead of per change. */
export const deferredTextLength = 200_000;
/** The pause after the last change before a large text is computed again. */
export const deferredTextDelayMs = 250;

/**
 * `compute(text)`, recomputed when `text` or `key` changes (for a large text,
 * after the pause). While a text that just grew large waits for its first
 * pass, the value last handed out stands.
 */
export function useTextValue<T>(text: string, key: unknown, compute: (text: string) => T): T {
  const large = text.length > deferredTextLength;
  const latest = useRef(compute);
  latest.current = compute;
  const immediate = useMemo(
    () => (large ? null : { value: latest.current(text) }),
    // `key` names whose text this is: another document with equal text is computed anew.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [text, key, large],
  );
  const [deferred, setDeferred] = useState<{ value: T } | null>(() =>
    large ? { value: latest.current(text) } : null,
  );
  useEffect(() => {
    if (!large) return;
    const timer = setTimeout(
      () => setDeferred({ value: latest.current(text) }),
      deferredTextDelayMs,
    );
    return () => clearTimeout(timer);
  }, [text, key, large]);

  // A small text always has `immediate` and a text large at mount `deferred`,
  // so something has been shown by the time both are missing.
  const shown = useRef<{ value: T } | null>(null);
  shown.current = immediate ?? deferred ?? shown.current;
  return shown.current!.value;
}
