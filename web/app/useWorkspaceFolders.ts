// The App's workspace: the recent list read once the settings are loaded,
// the folder watch following the roots (`watch_dirs`, or `unwatch_dir` when
// none are left, one call after the other), "dir-changed" raising
// `dirTick`, the workspace file list's cache dropped whenever the roots,
// `dirTick` or the recent list change, and the window's features "Open
// Folder", find, quick open and search in files (which menus, shortcuts
// and the editor reach through `shellFeatures`).
import { useEffect, useRef } from 'react';
import type { SidebarTab } from '../base/settings';
import { registerShellFeatures, pickFolders } from '../base';
import { onDirChanged, unwatchDir, watchDirs } from '../platform';
import {
  addWorkspaceRoots,
  refreshWorkspaceTree,
  reloadRecentFiles,
  useRecentFiles,
  useWorkspace,
} from '../workspace';
import {
  openGlobalSearch,
  openQuickOpen,
  openSearch,
  clearWorkspaceFileCache,
} from '../workspace/search';
import { useBackendSubscription } from './useBackendSubscription';

/** Asks for folders and adds them; the sidebar then shows its Files tab. */
export async function openWorkspaceFolder(
  showFiles: () => void,
  showError: (error: unknown) => void,
): Promise<void> {
  try {
    const folders = await pickFolders();
    if (folders && addWorkspaceRoots(folders)) showFiles();
  } catch (error) {
    showError(error);
  }
}

export function useWorkspaceFolders(
  handleSidebarTab: (tab: SidebarTab) => void,
  showError: (error: unknown) => void,
): void {
  const latest = useRef({ handleSidebarTab, showError });
  latest.current = { handleSidebarTab, showError };
  const roots = useWorkspace((state) => state.roots);
  const watchChain = useRef<Promise<void>>(Promise.resolve());

  useEffect(() => {
    reloadRecentFiles();
    registerShellFeatures({
      openFolder: () =>
        void openWorkspaceFolder(
          () => latest.current.handleSidebarTab('files'),
          (error) => latest.current.showError(error),
        ),
      openFind: openSearch,
      openQuickOpen,
      openGlobalSearch,
    });
    const dropCache = () => clearWorkspaceFileCache();
    const unsubscribeWorkspace = useWorkspace.subscribe((state, previous) => {
      if (state.roots !== previous.roots || state.dirTick !== previous.dirTick) dropCache();
    });
    const unsubscribeRecent = useRecentFiles.subscribe(dropCache);
    return () => {
      unsubscribeWorkspace();
      unsubscribeRecent();
      registerShellFeatures({
        openFolder: undefined,
        openFind: undefined,
        openQuickOpen: undefined,
        openGlobalSearch: undefined,
      });
      watchChain.current = watchChain.current.then(() => unwatchDir().catch(() => undefined));
    };
  }, []);

  // Every change of the roots is sent to the watcher in order.
  useEffect(() => {
    const list = [...roots];
    watchChain.current = watchChain.current.then(() =>
      (list.length > 0 ? watchDirs(list) : unwatchDir()).catch((error: unknown) =>
        latest.current.showError(error),
      ),
    );
  }, [roots]);

  useBackendSubscription(() => onDirChanged(() => refreshWorkspaceTree()), showError);
}
