// Files dragged onto the window from another application: while they are
// over the window, the tree folder under the pointer is the drop target
// (the nearest element carrying `data-tree-folder`; the shell's physical
// pixels are divided by the window's scale factor); a drop imports or opens
// them (web/workspace/tree/fileDrop.ts).
import { useEffect, useRef, useState } from 'react';
import type { SidebarTab } from '../base/settings';
import { getCurrentWindow, type PhysicalPosition } from '../platform';
import { dropFiles } from '../workspace/tree';

/** The tree folder at a point of the page, or null. */
export function dropFolderAt(x: number, y: number): string | null {
  const element = document.elementFromPoint?.(x, y) ?? null;
  const holder = element?.closest<HTMLElement>('[data-tree-folder]') ?? null;
  const folder = holder?.dataset.treeFolder ?? '';
  return folder === '' ? null : folder;
}

export interface FileDragState {
  /** Files from another application are over the window. */
  dragging: boolean;
  /** The tree folder they would be dropped into, or null. */
  dropTarget: string | null;
}

export function useFileDrop(
  handleSidebarTab: (tab: SidebarTab) => void,
  showError: (error: unknown) => void,
): FileDragState {
  const [dropTarget, setDropTarget] = useState<string | null>(null);
  const [dragging, setDragging] = useState(false);
  const latest = useRef({ handleSidebarTab, showError });
  latest.current = { handleSidebarTab, showError };

  useEffect(() => {
    let scale = window.devicePixelRatio || 1;
    let active = true;
    let unlisten: (() => void) | null = null;
    const appWindow = getCurrentWindow();
    appWindow.scaleFactor().then(
      (factor) => {
        if (factor > 0) scale = factor;
      },
      () => undefined,
    );
    const folderAt = (position: PhysicalPosition) =>
      dropFolderAt(position.x / scale, position.y / scale);
    appWindow
      .onFileDrag((event) => {
        if (event.type === 'leave') {
          setDragging(false);
          setDropTarget(null);
        } else if (event.type === 'enter' || event.type === 'over') {
          const folder = folderAt(event.position);
          setDragging(true);
          setDropTarget((now) => (now === folder ? now : folder));
        } else {
          const folder = folderAt(event.position);
          setDragging(false);
          setDropTarget(null);
          void dropFiles(event.paths, folder, () => latest.current.handleSidebarTab('files'));
        }
      })
      .then(
        (stop) => {
          if (active) unlisten = stop;
          else stop();
        },
        (error: unknown) => latest.current.showError(error),
      );
    return () => {
      active = false;
      unlisten?.();
    };
  }, []);

  return { dragging, dropTarget };
}
