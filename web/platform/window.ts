import { invoke, listen, type UnlistenFn } from './core';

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

function windowCommand<T = void>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  return invoke<T>(`plugin:window|${command}`, args);
}

/** The window this page runs in (the shell knows which one from the web view). */
export function getCurrentWindow(): AppWindow {
  const label = new URLSearchParams(window.location.search).get('window-label') ?? 'main';
  return {
    label,
    minimize: () => windowCommand('minimize'),
    toggleMaximize: () => windowCommand('toggle_maximize'),
    close: () => windowCommand('close'),
    destroy: () => windowCommand('destroy'),
    isMaximized: () => windowCommand<boolean>('is_maximized'),
    isFullscreen: () => windowCommand<boolean>('is_fullscreen'),
    setFullscreen: (value) => windowCommand('set_fullscreen', { value }),
    setTitle: (title) => windowCommand('set_title', { value: title }),
    startDragging: () => windowCommand('start_dragging'),
    scaleFactor: () => windowCommand<number>('scale_factor'),
    onResized: (handler) => listen(WindowEvents.resized, handler),
    onCloseRequested: (handler) => listen(WindowEvents.closeRequested, () => handler()),
  };
}
