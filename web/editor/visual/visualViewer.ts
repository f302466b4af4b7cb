// The zoom view of one drawing: a modal dialog with the measured copy on a
// plane that zooms (1 % to 800 %) and pans. In the main page it is an
// in-page dialog; the viewer window shows the same view filling the window,
// with the window's own close, full screen and Escape.
import { getLocale, translate, type Locale } from '../../base/messages';
import { measureVisual } from './visualMeasure';

/** What the viewer window lends the view; absent in the main page. */
export interface VisualWindowActions {
  locale: Locale;
  close: () => Promise<void>;
  fullscreen: () => Promise<void>;
  escape: () => Promise<void>;
}

export const minZoom = 0.01;
export const maxZoom = 8;
/** One press of zoom in or out. */
export const zoomStep = 1.25;
/** One wheel notch. */
export const wheelStep = 1.1;
/** The centering element's padding on both sides, which fitting leaves free. */
export const fitMargin = 48;

/** The zoom kept within 1 % and 800 %. */
export function clampZoom(zoom: number): number {
  return Math.min(maxZoom, Math.max(minZoom, zoom));
}

/** The read-out of a zoom: whole percent. */
export function zoomReadout(zoom: number): string {
  return `${Math.round(zoom * 100)}%`;
}

/**
 * The zoom that fits a `width` × `height` drawing into a viewport of that
 * client size less the margins: never above 100 %, and positive for a
 * viewport of any size.
 */
export function fitZoom(
  width: number,
  height: number,
  viewportWidth: number,
  viewportHeight: number,
): number {
  return Math.min(
    1,
    Math.max(1, viewportWidth - fitMargin) / width,
    Math.max(1, viewportHeight - fitMargin) / height,
  );
}

let closeOpenView: (() => void) | null = null;

function button(text: string, title: string, onClick: () => void): HTMLButtonElement {
  const element = document.createElement('button');
  element.type = 'button';
  element.textContent = text;
  element.title = title;
  element.setAttribute('aria-label', title);
  element.addEventListener('click', (event) => {
    event.stopPropagation();
    onClick();
  });
  return element;
}

/** The open view's controls, for tests and the window's own page. */
export interface VisualViewHandle {
  dialog: HTMLDialogElement;
  zoom: () => number;
  setZoom: (zoom: number) => void;
  fit: () => void;
  close: () => void;
}

/**
 * Opens the zoom view on a measured copy of `target` (throws its not-ready
 * failure). An open in-page view closes first. Without `actions` the view
 * has 100 %, fit and close buttons and closes on Escape, a backdrop click
 * or when `target` leaves the document; with them it fills the window,
 * Escape runs their `escape`, F11 (or Control+Meta+F) their `fullscreen`,
 * and a failed action shows "visual.failed" in the hint line. Every key
 * press inside stays inside, so no shortcut of the page fires.
 */
export function openInPageViewer(
  target: HTMLElement,
  actions?: VisualWindowActions,
): VisualViewHandle {
  const locale = actions?.locale ?? getLocale();
  const text = (key: string) => translate(locale, key);
  const { copy, width, height } = measureVisual(target, locale);
  closeOpenView?.();
  const returnFocus = document.activeElement as HTMLElement | null;

  const dialog = document.createElement('dialog');
  dialog.className = actions ? 'visual-viewer visual-viewer--native' : 'visual-viewer';
  dialog.setAttribute('aria-label', text('visual.viewer'));
  // The dialog itself takes the focus when shown, not its first button.
  dialog.tabIndex = -1;
  dialog.autofocus = true;

  const header = document.createElement('div');
  header.className = 'visual-viewer-header';
  const title = document.createElement('strong');
  title.textContent = text('visual.viewer');
  const controls = document.createElement('div');
  controls.className = 'visual-viewer-controls';
  header.append(title, controls);

  const viewport = document.createElement('div');
  viewport.className = 'visual-viewer-viewport';
  const centering = document.createElement('div');
  centering.className = 'visual-viewer-centering';
  const plane = document.createElement('div');
  plane.className = 'visual-viewer-plane';
  copy.style.position = 'absolute';
  copy.style.left = '0';
  copy.style.top = '0';
  copy.style.transformOrigin = '0 0';
  plane.appendChild(copy);
  centering.appendChild(plane);
  viewport.appendChild(centering);

  const hint = document.createElement('p');
  hint.className = 'visual-viewer-hint';
  hint.textContent = text(actions ? 'visual.nativeHint' : 'visual.hint');
  dialog.append(header, viewport, hint);

  let zoom = 1;
  const readout = document.createElement('span');
  readout.className = 'visual-viewer-readout';
  // Only the plane's size and the copy's transform change: nothing is
  // measured or copied again.
  const setZoom = (next: number) => {
    zoom = clampZoom(next);
    plane.style.width = `${width * zoom}px`;
    plane.style.height = `${height * zoom}px`;
    copy.style.transform = `scale(${zoom})`;
    readout.textContent = zoomReadout(zoom);
  };
  const fit = () => {
    setZoom(fitZoom(width, height, viewport.clientWidth, viewport.clientHeight));
    viewport.scrollLeft = 0;
    viewport.scrollTop = 0;
  };
  const runAction = (action: () => Promise<void>) => {
    action().catch(() => {
      hint.textContent = text('visual.failed');
    });
  };

  controls.append(
    button('−', text('visual.zoomOut'), () => setZoom(zoom / zoomStep)),
    readout,
    button('+', text('visual.zoomIn'), () => setZoom(zoom * zoomStep)),
  );

  let closed = false;
  const watcher = new MutationObserver(() => {
    if (!target.isConnected) close();
  });
  const onResize = () => fit();
  function close(): void {
    if (actions) {
      runAction(actions.close);
      return;
    }
    if (closed) return;
    closed = true;
    watcher.disconnect();
    window.removeEventListener('resize', onResize);
    if (dialog.open) dialog.close();
    dialog.remove();
    if (closeOpenView === close) closeOpenView = null;
    if (returnFocus && returnFocus.isConnected) returnFocus.focus({ preventScroll: true });
  }
  if (!actions) {
    controls.append(
      button('100%', '100%', () => setZoom(1)),
      button(text('visual.fit'), text('visual.fit'), fit),
      button(text('dialog.close'), text('dialog.close'), close),
    );
  }

  const escape = () => {
    if (actions) runAction(actions.escape);
    else close();
  };

  viewport.addEventListener('click', (event) => event.stopPropagation());
  viewport.addEventListener(
    'wheel',
    (event) => {
      event.preventDefault();
      setZoom(event.deltaY < 0 ? zoom * wheelStep : zoom / wheelStep);
    },
    { passive: false },
  );

  let drag: { pointer: number; x: number; y: number; left: number; top: number } | null = null;
  const endDrag = () => {
    drag = null;
    viewport.classList.remove('is-dragging');
  };
  viewport.addEventListener('pointerdown', (event) => {
    if (event.button !== 0) return;
    drag = {
      pointer: event.pointerId,
      x: event.clientX,
      y: event.clientY,
      left: viewport.scrollLeft,
      top: viewport.scrollTop,
    };
    viewport.setPointerCapture?.(event.pointerId);
    viewport.classList.add('is-dragging');
  });
  viewport.addEventListener('pointermove', (event) => {
    if (!drag || event.pointerId !== drag.pointer) return;
    viewport.scrollLeft = drag.left - (event.clientX - drag.x);
    viewport.scrollTop = drag.top - (event.clientY - drag.y);
  });
  for (const end of ['pointerup', 'pointercancel', 'lostpointercapture'] as const)
    viewport.addEventListener(end, endDrag);

  dialog.addEventListener('keydown', (event) => {
    event.stopPropagation();
    if (event.key === 'Escape') {
      // Handled here, so the dialog's own cancel never runs on its own.
      event.preventDefault();
      escape();
      return;
    }
    const fullscreenKey =
      event.key === 'F11' ||
      (event.ctrlKey && event.metaKey && (event.key === 'f' || event.key === 'F'));
    if (actions && fullscreenKey) {
      event.preventDefault();
      runAction(actions.fullscreen);
    }
  });
  dialog.addEventListener('cancel', (event) => {
    event.preventDefault();
    escape();
  });
  dialog.addEventListener('click', (event) => {
    if (event.target !== dialog) return;
    const box = dialog.getBoundingClientRect();
    const outside =
      event.clientX < box.left ||
      event.clientX > box.right ||
      event.clientY < box.top ||
      event.clientY > box.bottom;
    if (outside) close();
  });

  document.body.appendChild(dialog);
  dialog.showModal();
  if (!actions) closeOpenView = close;
  fit();
  watcher.observe(document.body, { childList: true, subtree: true });
  window.addEventListener('resize', onResize);

  return { dialog, zoom: () => zoom, setZoom, fit, close };
}
