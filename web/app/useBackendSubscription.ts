// A back-end or window event subscription held from mount to unmount. The
// subscription is asynchronous: one that is registered only after the App
// unmounted is withdrawn at once; one that fails is shown as an error.
import { useEffect, useRef } from 'react';

export type Subscribe = () => Promise<() => void>;

/** Subscribes once at mount with `subscribe`; `onError` shows a failed subscription. */
export function useBackendSubscription(subscribe: Subscribe, onError: (error: unknown) => void) {
  const latest = useRef({ subscribe, onError });
  latest.current = { subscribe, onError };
  useEffect(() => {
    let mounted = true;
    let unsubscribe: (() => void) | null = null;
    latest.current.subscribe().then(
      (unlisten) => {
        if (mounted) unsubscribe = unlisten;
        else unlisten();
      },
      (error: unknown) => latest.current.onError(error),
    );
    return () => {
      mounted = false;
      unsubscribe?.();
    };
  }, []);
}
