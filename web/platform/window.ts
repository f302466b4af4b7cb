import { callCommand } from './commands';
import { listen, type UnlistenFn } from './core';

/** Events the shell sends about the page's own window. */
export const WindowEvents = {
  resized: 'window:resized',
  closeRequested: 'window:close-requested',
  destroyed: 'window:destroyed',
  fullscreenChanged: 'window:fullscreen-changed',
} as const;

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
  };
}
