// @vitest-environment jsdom
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeBridge, type FakeBridge } from '../../platform/testing/fakeBridge';
import { bootstrapVisualPreview } from './visualPreview';

let bridge: FakeBridge;
let root: HTMLElement;

// jsdom has the element but not its modal behaviour.
beforeAll(() => {
  HTMLDialogElement.prototype.showModal ??= function (this: HTMLDialogElement) {
    this.setAttribute('open', '');
  };
  HTMLDialogElement.prototype.close ??= function (this: HTMLDialogElement) {
    this.removeAttribute('open');
  };
});

beforeEach(() => {
  root = document.createElement('div');
  root.id = 'root';
  root.textContent = 'start-up shell';
  document.body.appendChild(root);
});

afterEach(() => {
  bridge.uninstall();
  document.body.replaceChildren();
  document.documentElement.removeAttribute('data-theme');
  document.documentElement.lang = '';
});

function serve(reply: (command: string) => unknown) {
  bridge = installFakeBridge((command) => reply(command));
}

describe('bootstrapVisualPreview', () => {
  it('draws the formula in the language and theme it was asked in', async () => {
    serve((command) =>
      command === 'get_visual_preview'
        ? { kind: 'math', source: 'x^2', locale: 'en', theme: 'dark' }
        : null,
    );
    await bootstrapVisualPreview();
    expect(document.documentElement.lang).toBe('en');
    expect(document.documentElement.dataset.theme).toBe('dark');
    expect(root.classList.contains('visual-preview-source')).toBe(true);
    expect(root.querySelector('.katex-display')).not.toBeNull();
    const dialog = document.querySelector('dialog.visual-viewer--native')!;
    expect(dialog.querySelector('.visual-viewer-plane .katex')).not.toBeNull();
    expect(dialog.querySelector('.visual-viewer-hint')!.textContent).toBe(
      'Scroll to zoom · Drag to pan · F11 fullscreen · Esc to exit fullscreen or close',
    );
  });

  it.each([
    [
      'no stored data',
      () => Promise.reject('preview unavailable'),
      '操作未完成，请确认渲染正常后重试',
    ],
    [
      'a TeX error',
      () => ({ kind: 'math', source: '\\frac{', locale: 'en', theme: 'light' }),
      'Could not complete the action. Check the rendering and try again.',
    ],
    [
      "a diagram past Mermaid's text limit",
      () => ({
        kind: 'mermaid',
        source: 'graph TD\n' + 'A-->B\n'.repeat(9000),
        locale: 'en',
        theme: 'light',
      }),
      'Could not complete the action. Check the rendering and try again.',
    ],
  ])('shows "visual.failed" for %s, never a blank page', async (_name, reply, text) => {
    serve((command) => (command === 'get_visual_preview' ? reply() : null));
    await bootstrapVisualPreview();
    expect(root.textContent).toBe(text);
    expect(root.classList.contains('visual-preview-error')).toBe(true);
    expect(root.classList.contains('visual-preview-source')).toBe(false);
    expect(document.querySelector('dialog')).toBeNull();
  });

  it('closes, toggles full screen and escapes through its own window', async () => {
    let fullscreen = true;
    serve((command) => {
      if (command === 'get_visual_preview')
        return { kind: 'math', source: 'a+b', locale: 'zh', theme: 'light' };
      if (command === 'plugin:window|is_fullscreen') return fullscreen;
      return null;
    });
    await bootstrapVisualPreview();
    const dialog = document.querySelector('dialog')!;
    const press = (key: string) =>
      dialog.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true }));
    press('Escape');
    await vi.waitFor(() =>
      expect(bridge.invoke).toHaveBeenCalledWith('plugin:window|set_fullscreen', { value: false }),
    );
    fullscreen = false;
    press('Escape');
    await vi.waitFor(() => expect(bridge.invoke).toHaveBeenCalledWith('plugin:window|close', {}));
  });
});
