// @vitest-environment jsdom
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import {
  clampZoom,
  fitZoom,
  openInPageViewer,
  zoomReadout,
  type VisualViewHandle,
  type VisualWindowActions,
} from './visualViewer';

function drawing(width = 400, height = 300): HTMLElement {
  const element = document.createElement('div');
  element.innerHTML = `<svg viewBox="0 0 ${width} ${height}"></svg>`;
  document.body.appendChild(element);
  return element;
}

function buttons(view: VisualViewHandle): string[] {
  return Array.from(view.dialog.querySelectorAll('.visual-viewer-controls button')).map(
    (b) => b.textContent ?? '',
  );
}

function readout(view: VisualViewHandle): string {
  return view.dialog.querySelector('.visual-viewer-readout')!.textContent ?? '';
}

function press(view: VisualViewHandle, init: KeyboardEventInit): KeyboardEvent {
  const event = new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...init });
  view.dialog.querySelector('.visual-viewer-viewport')!.dispatchEvent(event);
  return event;
}

function windowActions(overrides: Partial<VisualWindowActions> = {}): VisualWindowActions {
  return {
    locale: 'en',
    close: vi.fn(async () => undefined),
    fullscreen: vi.fn(async () => undefined),
    escape: vi.fn(async () => undefined),
    ...overrides,
  };
}

// jsdom has the element but not its modal behaviour.
beforeAll(() => {
  HTMLDialogElement.prototype.showModal ??= function (this: HTMLDialogElement) {
    this.setAttribute('open', '');
  };
  HTMLDialogElement.prototype.close ??= function (this: HTMLDialogElement) {
    this.removeAttribute('open');
  };
});

afterEach(() => {
  document.body.replaceChildren();
});

describe('zoom', () => {
  it.each([
    [1, 1],
    [0.001, 0.01],
    [0, 0.01],
    [-3, 0.01],
    [8, 8],
    [9.31, 8],
    [2.5, 2.5],
  ])('keeps %f at %f', (asked, kept) => {
    expect(clampZoom(asked)).toBe(kept);
  });

  it('zooms in ten times from 100 % up to 800 %, in whole percent', () => {
    const view = openInPageViewer(drawing());
    view.setZoom(1);
    const shown: string[] = [];
    const zoomIn = view.dialog.querySelectorAll<HTMLButtonElement>(
      '.visual-viewer-controls button',
    )[1];
    for (let i = 0; i < 10; i++) {
      zoomIn.click();
      shown.push(readout(view));
    }
    expect(shown).toEqual([
      '125%',
      '156%',
      '195%',
      '244%',
      '305%',
      '381%',
      '477%',
      '596%',
      '745%',
      '800%',
    ]);
    expect(zoomReadout(view.zoom())).toBe('800%');
  });

  it('changes only the plane size and the copy transform', () => {
    const view = openInPageViewer(drawing(400, 300));
    view.setZoom(1.5);
    const plane = view.dialog.querySelector<HTMLElement>('.visual-viewer-plane')!;
    const copy = plane.firstElementChild as HTMLElement;
    expect([plane.style.width, plane.style.height]).toEqual(['600px', '450px']);
    expect(copy.style.transform).toBe('scale(1.5)');
    expect(copy.style.width).toBe('400px');
  });

  it('zooms by the wheel without scrolling the page', () => {
    const view = openInPageViewer(drawing());
    view.setZoom(1);
    const viewport = view.dialog.querySelector('.visual-viewer-viewport')!;
    const up = new WheelEvent('wheel', { deltaY: -100, cancelable: true, bubbles: true });
    viewport.dispatchEvent(up);
    expect(up.defaultPrevented).toBe(true);
    expect(view.zoom()).toBeCloseTo(1.1);
    viewport.dispatchEvent(new WheelEvent('wheel', { deltaY: 100, cancelable: true }));
    viewport.dispatchEvent(new WheelEvent('wheel', { deltaY: 100, cancelable: true }));
    expect(view.zoom()).toBeCloseTo(1 / 1.1);
  });
});

describe('fitZoom', () => {
  it.each([
    // A small drawing in a large window stays at 100 %.
    [100, 50, 1000, 800, 1],
    [1000, 500, 548, 1000, 0.5],
    [1000, 2000, 2000, 1048, 0.5],
    // A viewport under 49 pixels still gives a positive zoom.
    [400, 300, 30, 10, 1 / 400],
    [400, 300, 0, 0, 1 / 400],
  ])('fits %d × %d into %d × %d at %f', (w, h, vw, vh, expected) => {
    const zoom = fitZoom(w, h, vw, vh);
    expect(zoom).toBeCloseTo(expected, 10);
    expect(zoom).toBeGreaterThan(0);
  });
});

describe('openInPageViewer', () => {
  it('has 100 %, fit and close only in the page; the window lends its own', () => {
    const inPage = openInPageViewer(drawing());
    expect(buttons(inPage)).toEqual(['−', '+', '100%', '适应窗口', '关闭']);
    expect(inPage.dialog.className).toBe('visual-viewer');
    inPage.close();

    const native = openInPageViewer(drawing(), windowActions());
    expect(buttons(native)).toEqual(['−', '+']);
    expect(native.dialog.className).toBe('visual-viewer visual-viewer--native');
    expect(native.dialog.querySelector('.visual-viewer-hint')!.textContent).toBe(
      'Scroll to zoom · Drag to pan · F11 fullscreen · Esc to exit fullscreen or close',
    );
  });

  it('runs the window escape on Escape and the full screen on F11, keeping keys inside', () => {
    const actions = windowActions();
    const view = openInPageViewer(drawing(), actions);
    const outside = vi.fn();
    document.addEventListener('keydown', outside);
    const escape = press(view, { key: 'Escape' });
    press(view, { key: 'Escape' });
    press(view, { key: 'F11' });
    press(view, { key: 'f', ctrlKey: true, metaKey: true });
    press(view, { key: 'z', ctrlKey: true });
    document.removeEventListener('keydown', outside);
    expect(escape.defaultPrevented).toBe(true);
    expect(actions.escape).toHaveBeenCalledTimes(2);
    expect(actions.fullscreen).toHaveBeenCalledTimes(2);
    expect(actions.close).not.toHaveBeenCalled();
    expect(outside).not.toHaveBeenCalled();
    expect(view.dialog.isConnected).toBe(true);
  });

  it('shows "visual.failed" in the hint when a window action fails', async () => {
    const view = openInPageViewer(
      drawing(),
      windowActions({ escape: vi.fn(async () => Promise.reject(new Error('refused'))) }),
    );
    press(view, { key: 'Escape' });
    await vi.waitFor(() =>
      expect(view.dialog.querySelector('.visual-viewer-hint')!.textContent).toBe(
        'Could not complete the action. Check the rendering and try again.',
      ),
    );
    expect(view.dialog.isConnected).toBe(true);
  });

  it('closes the in-page view on Escape and gives the focus back', () => {
    const opener = document.createElement('button');
    document.body.appendChild(opener);
    opener.focus();
    const view = openInPageViewer(drawing());
    press(view, { key: 'Escape' });
    expect(view.dialog.isConnected).toBe(false);
    expect(document.activeElement).toBe(opener);
  });

  it('closes by itself when its drawing leaves the document', async () => {
    const target = drawing();
    const view = openInPageViewer(target);
    target.replaceWith(document.createElement('div'));
    await vi.waitFor(() => expect(view.dialog.isConnected).toBe(false));
  });

  it('keeps one in-page view: opening another closes the first', () => {
    const first = openInPageViewer(drawing());
    const second = openInPageViewer(drawing());
    expect(first.dialog.isConnected).toBe(false);
    expect(second.dialog.isConnected).toBe(true);
    expect(document.querySelectorAll('dialog.visual-viewer')).toHaveLength(1);
  });

  it('refuses a drawing that is not ready', () => {
    const target = drawing();
    target.dataset.visualReady = 'false';
    expect(() => openInPageViewer(target)).toThrow();
    expect(document.querySelector('dialog')).toBeNull();
  });
});
