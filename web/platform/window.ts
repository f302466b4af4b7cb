import { callCommand } from './commands';
import { listen, type UnlistenFn } from './core';

/** Events the shell sends about the page's own window. */
export const WindowEvents = {
  resized: 'window:resized',
  closeRequested: 'window:close-requested',
  destroyed: 'window:destroyed',
  fullscreenChanged: 'window:fullscreen-changed',
  dragEnter: 'window:drag-enter',
  dragOver: 'window:drag-over',
  dragLeave: 'window:drag-leave',
  dragDrop: 'window:drag-drop',
} as const;

/** A position in the window's physical pixels. */
export interface PhysicalPosition {
  x: number;
  y: number;
}

/** Files dragged onto the window from another application. */
export type FileDragEvent =
  | { type: 'enter'; paths: string[]; position: PhysicalPosition }
  | { type: 'over'; position: PhysicalPosition }
  | { type: 'leave' }
  | { type: 'drop'; paths: string[]; position: PhysicalPosition };

function positionOf(payload: unknown): PhysicalPosition {
  const position = (payload as { position?: Partial<PhysicalPosition> } | null)?.position;
  return {
    x: typeof position?.x === 'number' ? position.x : 0,
    y: typeof position?.y === 'number' ? position.y : 0,
  };
}

function pathsOf(payload: unknown): string[] {
  const paths = (payload as { paths?: unknown } | null)?.paths;
  return Array.isArray(paths) ? paths.filter((p): p is string => typeof p === 'string') : [];
}

export interface AppWindow {
  label: string;
  minimize(): Promise<void>;
  toggleMaximize(): Promise<void>;
  close(): Promise<void>;
  destroy(): Promise<void>;
  isMaximized(): Promise<boolean>;
  isFullscreen(): Promise<boolean>;
  setFullscreen(value: boolean): Promise<void>;
  setTitle(title: string): Promise<void>;
  startDragging(): Promise<void>;
  scaleFactor(): Promise<number>;
  onResized(handler: (size: { width: number; height: number }) => void): Promise<UnlistenFn>;
  /**
   * While a handler is registered, the window does not close by itself:
   * the handler decides and calls `destroy()` when it may go.
   */
  onCloseRequested(handler: () => void): Promise<UnlistenFn>;
  /** Files dragged from another application: enter, over, leave and drop (all four listened to). */
  onFileDrag(handler: (event: FileDragEvent) => void): Promise<UnlistenFn>;
}

/** Drops a command's null reply. */
const done = (): void => undefined;

/** The window this page runs in (the shell knows which one from the web view). */
export function getCurrentWindow(): AppWindow {
  const label = new URLSearchParams(window.location.search).get('window-label') ?? 'main';
  return {
    label,
    minimize: () => callCommand('plugin:window|minimize').then(done),
    toggleMaximize: () => callCommand('plugin:window|toggle_maximize').then(done),
    close: () => callCommand('plugin:window|close').then(done),
    destroy: () => callCommand('plugin:window|destroy').then(done),
    isMaximized: () => callCommand('plugin:window|is_maximized'),
    isFullscreen: () => callCommand('plugin:window|is_fullscreen'),
    setFullscreen: (value) => callCommand('plugin:window|set_fullscreen', { value }).then(done),
    setTitle: (title) => callCommand('plugin:window|set_title', { value: title }).then(done),
    startDragging: () => callCommand('plugin:window|start_dragging').then(done),
    scaleFactor: () => callCommand('plugin:window|scale_factor'),
    onResized: (handler) => listen(WindowEvents.resized, handler),
    onCloseRequested: (handler) => listen(WindowEvents.closeRequested, () => handler()),
    onFileDrag: async (handler) => {
      const unlisten = await Promise.all([
        listen(WindowEvents.dragEnter, (payload: unknown) =>
          handler({ type: 'enter', paths: pathsOf(payload), position: positionOf(payload) }),
        ),
        listen(WindowEvents.dragOver, (payload: unknown) =>
          handler({ type: 'over', position: positionOf(payload) }),
        ),
        listen(WindowEvents.dragLeave, () => handler({ type: 'leave' })),
        listen(WindowEvents.dragDrop, (payload: unknown) =>
          handler({ type: 'drop', paths: pathsOf(payload), position: positionOf(payload) }),
        ),
      ]);
      return () => unlisten.forEach((stop) => stop());
    },
  };
}
