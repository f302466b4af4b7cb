// Test support for the document side: a fresh page (one blank tab, default
// settings, an empty reopen slot, no App host) and the toasts it raises.
import { resetSettingsForTests } from '../../base/settings';
import { toastEventName, type ToastDetail } from '../../base';
import { setDocumentAppHost } from './appHost';
import { forgetClosedDocument } from './lastClosedDocument';
import { useDocumentStore, createDefaultTab } from '..';

/** Collects the toasts raised while installed; `stop` removes the listener. */
export function collectToasts(): { toasts: ToastDetail[]; stop: () => void } {
  const toasts: ToastDetail[] = [];
  const listener = (event: Event) => toasts.push((event as CustomEvent<ToastDetail>).detail);
  window.addEventListener(toastEventName, listener);
  return { toasts, stop: () => window.removeEventListener(toastEventName, listener) };
}

/** A fresh page for document tests: one blank tab, default settings, an empty reopen slot. */
export async function resetDocumentPage(settings: Record<string, unknown> = {}): Promise<void> {
  resetSettingsForTests(settings);
  const blank = createDefaultTab('preview');
  useDocumentStore.setState({ tabs: [blank], activeId: blank.id });
  forgetClosedDocument();
  setDocumentAppHost(null);
}
