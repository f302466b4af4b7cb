// Toasts of the document commands, raised as in-page events so the App's
// single toast shows them; texts are looked up in the current language.
import { getLocale, translate, type MessageParams } from '../../base/messages';
import { emitToast, errorMessage, type ToastKind } from '../../base';

export function text(key: string, params?: MessageParams): string {
  return translate(getLocale(), key, params);
}

export function notify(key: string, kind: ToastKind = 'info', params?: MessageParams): void {
  emitToast(text(key, params), kind);
}

/** An error toast with the failure's own message. */
export function notifyError(failure: unknown): void {
  emitToast(errorMessage(failure), 'error');
}
