// The App's single toast: the newest message replaces the one on screen and
// stays for 4200 ms; there is no queue.
import { useCallback, useEffect, useRef, useState } from 'react';
import {
  errorMessage,
  toastDurationMs,
  toastEventName,
  type ToastDetail,
  type ToastKind,
} from '../base';

interface ToastState {
  message: string;
  kind: ToastKind;
}

export interface ToastApi {
  message: string | null;
  toastKind: ToastKind;
  show: (message: string, kind?: ToastKind) => void;
  showSuccess: (message: string) => void;
  showError: (failure: unknown) => void;
  dismiss: () => void;
}

function isToastKind(value: unknown): value is ToastKind {
  return value === 'info' || value === 'success' || value === 'error';
}

/** The toast state and its operations; the App calls it once. */
export function useToast(): ToastApi {
  const [state, setState] = useState<ToastState | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);

  const clearTimer = useCallback(() => {
    if (timer.current !== null) clearTimeout(timer.current);
    timer.current = null;
  }, []);

  const show = useCallback(
    (message: string, kind: ToastKind = 'info') => {
      setState({ message, kind });
      clearTimer();
      timer.current = setTimeout(() => {
        timer.current = null;
        setState(null);
      }, toastDurationMs);
    },
    [clearTimer],
  );

  const showSuccess = useCallback((message: string) => show(message, 'success'), [show]);
  const showError = useCallback((failure: unknown) => show(errorMessage(failure), 'error'), [show]);
  const dismiss = useCallback(() => {
    clearTimer();
    setState(null);
  }, [clearTimer]);

  useEffect(() => {
    const onToast = (event: Event) => {
      const detail = (event as CustomEvent<ToastDetail | undefined>).detail;
      if (!detail) return;
      show(String(detail.message ?? ''), isToastKind(detail.kind) ? detail.kind : 'info');
    };
    window.addEventListener(toastEventName, onToast);
    return () => {
      window.removeEventListener(toastEventName, onToast);
      clearTimer();
    };
  }, [show, clearTimer]);

  return {
    message: state?.message ?? null,
    toastKind: state?.kind ?? 'info',
    show,
    showSuccess,
    showError,
    dismiss,
  };
}
