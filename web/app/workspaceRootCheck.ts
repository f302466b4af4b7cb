// The start-up check of the stored workspace folders: at idle time each is
// listed, the ones that can no longer be listed are dropped from the shown
// roots and from the stored list, and the others appear in the sidebar.
import { samePath, scheduleIdle } from '../base';

export interface WorkspaceRootServices {
  storedFolders(): string[];
  listDir(path: string): Promise<unknown>;
  showRoots(roots: string[]): void;
  storeFolders(folders: string[]): void;
  isCancelled(): boolean;
}

/**
 * Schedules the check at idle time and returns its cancel function. The
 * folders are listed all at once; the roots become the stored folders (read
 * again at that moment) without the failed ones, and a shortened list is
 * stored. Nothing changes once the App is torn down.
 */
export function checkWorkspaceRoots(
  services: WorkspaceRootServices,
  schedule: (callback: () => void) => () => void = scheduleIdle,
): () => void {
  const folders = services.storedFolders();
  return schedule(() => {
    void Promise.all(
      folders.map((folder) =>
        services.listDir(folder).then(
          () => true,
          () => false,
        ),
      ),
    ).then((listed) => {
      if (services.isCancelled()) return;
      const failed = folders.filter((_, index) => !listed[index]);
      const roots = services
        .storedFolders()
        .filter((folder) => !failed.some((gone) => samePath(gone, folder)));
      services.showRoots(roots);
      if (failed.length > 0) services.storeFolders(roots);
    });
  });
}
