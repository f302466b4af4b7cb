// The in-page toast event and the conversion of failures to display text.
// Plain logic, usable outside the React tree.
import { CommandError } from '../platform';
import { commandErrorText } from './commandErrors';

export type ToastKind = 'info' | 'success' | 'error';

export const toastEventName = 'vorlane:toast';

export interface ToastDetail {
  message: string;
  kind?: ToastKind;
}

/** How long a toast stays on screen, in ms. */
export const toastDurationMs = 4200;

/** Asks the App's toast to show a message; for code without the App's functions. */
export function emitToast(message: string, kind: ToastKind = 'info'): void {
  window.dispatchEvent(new CustomEvent<ToastDetail>(toastEventName, { detail: { message, kind } }));
}

/**
 * Display text of any failure: a failed command's text in the current
 * language (`commandErrorText`), a string as it is, an error object's
 * message when it is not empty, otherwise the value converted to text.
 */
export function errorMessage(value: unknown): string {
  if (value instanceof CommandError) return commandErrorText(value);
  if (typeof value === 'string') return value;
  if (typeof value === 'object' && value !== null && 'message' in value) {
    const message = (value as { message?: unknown }).message;
    if (typeof message === 'string' && message !== '') return message;
  }
  return String(value);
}
