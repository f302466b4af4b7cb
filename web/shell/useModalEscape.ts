// Closes a dialog on Escape while it is mounted.
import { useEffect, useRef } from 'react';

/**
 * While `active`, listens for Escape on the window; Escape prevents its
 * default action and calls the latest `onClose`.
 */
export function useModalEscape(active: boolean, onClose: () => void): void {
  const latest = useRef(onClose);
  latest.current = onClose;
  useEffect(() => {
    if (!active) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape') return;
      event.preventDefault();
      latest.current();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [active]);
}
