// The toast's view: one alert block, or nothing without a message.
import type { ToastKind } from '../base';

export interface ToastProps {
  message: string | null | undefined;
  kind?: ToastKind;
}

export function Toast({ message, kind = 'info' }: ToastProps) {
  if (!message) return null;
  return (
    <div className={`toast toast-${kind}`} role="alert">
      {message}
    </div>
  );
}
