// Whether the reload dialog is open. It belongs to the active tab only: it
// opens when that tab turns "conflict" and closes whenever another tab
// becomes active that is not in conflict too. Code that raised it (the
// window's close flow) can wait until it closes again.
import { create } from 'zustand';

export const useReloadDialog = create<{ open: boolean }>()(() => ({ open: false }));

let closedWaiters: (() => void)[] = [];

export function openReloadDialog(): void {
  if (!useReloadDialog.getState().open) useReloadDialog.setState({ open: true });
}

export function closeReloadDialog(): void {
  if (useReloadDialog.getState().open) useReloadDialog.setState({ open: false });
  const waiters = closedWaiters;
  closedWaiters = [];
  for (const settle of waiters) settle();
}

/** Settles once the reload dialog is closed (at once when it is not open). */
export function whenReloadDialogClosed(): Promise<void> {
  if (!useReloadDialog.getState().open) return Promise.resolve();
  return new Promise((settle) => closedWaiters.push(settle));
}
