// What makes the App re-check the open documents against their files, from
// mount to unmount: the file watch that follows the open paths with its
// focus and visibility checks, and bursts of "file-changed" events (one
// re-check 120 ms after the last).
import { useEffect, useRef } from 'react';
import { onFileChanged } from '../platform';
import { startExternalChangeWatch } from '../workspace/externalChanges';
import { appCommands } from './appCommands';
import { useBackendSubscription } from './useBackendSubscription';

/** Bursts of "file-changed" cause one re-check this long after the last event. */
export const fileChangedDelayMs = 120;

/** `showError` shows a failed "file-changed" subscription. */
export function useExternalChangeTriggers(showError: (error: unknown) => void): void {
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const mounted = useRef(false);

  useEffect(() => {
    mounted.current = true;
    const stopWatch = startExternalChangeWatch();
    return () => {
      mounted.current = false;
      if (timer.current !== null) clearTimeout(timer.current);
      timer.current = null;
      stopWatch();
    };
  }, []);

  useBackendSubscription(
    () =>
      onFileChanged(() => {
        if (timer.current !== null) clearTimeout(timer.current);
        timer.current = setTimeout(() => {
          timer.current = null;
          if (mounted.current) void appCommands.handleExternalChange();
        }, fileChangedDelayMs);
      }),
    showError,
  );
}
