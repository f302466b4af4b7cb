// Whether the window is maximized: asked once at mount and again after each
// resize event, so a window maximized by the system or the window manager
// shows the restore button too.
import { useEffect, useState } from 'react';
import { getCurrentWindow } from '../platform';

export function useWindowMaximized(): boolean {
  const [maximized, setMaximized] = useState(false);

  useEffect(() => {
    const appWindow = getCurrentWindow();
    let live = true;
    let unlisten: (() => void) | null = null;
    const ask = () => {
      appWindow
        .isMaximized()
        .then((value) => {
          if (live) setMaximized(value);
        })
        .catch(() => undefined);
    };
    ask();
    appWindow
      .onResized(ask)
      .then((stop) => {
        if (live) unlisten = stop;
        else stop();
      })
      .catch(() => undefined);
    return () => {
      live = false;
      unlisten?.();
    };
  }, []);

  return maximized;
}
