// Whether the reload dialog is open. It belongs to the active tab only: it
// opens when that tab turns "conflict" and closes whenever another tab
// becomes active.
import { create } from 'zustand';

export const useReloadDialog = create<{ open: boolean }>()(() => ({ open: false }));

export function openReloadDialog(): void {
  if (!useReloadDialog.getState().open) useReloadDialog.setState({ open: true });
}

export function closeReloadDialog(): void {
  if (useReloadDialog.getState().open) useReloadDialog.setState({ open: false });
}
