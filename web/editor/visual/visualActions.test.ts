// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { toastEventName, type ToastDetail } from '../../base';
import { installFakeBridge, type FakeBridge } from '../../platform/testing/fakeBridge';
import { attachVisualActions, visualSourceText, type VisualKind } from './visualActions';

let bridge: FakeBridge;
let toasts: ToastDetail[];
const onToast = (event: Event) => toasts.push((event as CustomEvent<ToastDetail>).detail);

beforeEach(() => {
  toasts = [];
  window.addEventListener(toastEventName, onToast);
  bridge = installFakeBridge();
});

afterEach(() => {
  window.removeEventListener(toastEventName, onToast);
  bridge.uninstall();
  document.body.replaceChildren();
  delete document.documentElement.dataset.theme;
});

function widget(kind: VisualKind, drawingHtml: string, source = 'graph TD; A-->B') {
  const host = document.createElement('div');
  const target = document.createElement('div');
  target.innerHTML = drawingHtml;
  host.appendChild(target);
  document.body.appendChild(host);
  attachVisualActions(host, target, () => source, kind);
  const strip = host.querySelector<HTMLElement>('.md-visual-actions')!;
  const buttons = Array.from(strip.querySelectorAll('button'));
  return { host, target, strip, buttons };
}

const drawn = '<svg viewBox="0 0 400 300"></svg>';

describe('visualSourceText', () => {
  it.each([
    ['mermaid', 'graph TD\nA-->B\n\n\n', '```mermaid\ngraph TD\nA-->B\n```'],
    ['mermaid', 'graph TD\r\nA-->B\r\n', '```mermaid\ngraph TD\r\nA-->B\n```'],
    ['mermaid', 'graph LR', '```mermaid\ngraph LR\n```'],
    ['math', 'x^2\n', 'x^2\n'],
    ['math', '\\frac{a}{b}', '\\frac{a}{b}'],
  ] as const)('%s %j', (kind, source, expected) => {
    expect(visualSourceText(kind, source)).toBe(expected);
  });
});

describe('attachVisualActions', () => {
  it('builds the strip: labels by kind, focusable host, inline label', () => {
    const diagram = widget('mermaid', drawn);
    expect(diagram.buttons.map((b) => b.textContent)).toEqual([
      '放大查看',
      '复制图片',
      '复制 Markdown',
    ]);
    expect(diagram.host.classList.contains('md-visual-actions-host')).toBe(true);
    expect(diagram.host.tabIndex).toBe(0);
    expect(diagram.strip.contentEditable).toBe('false');

    const host = document.createElement('span');
    const target = document.createElement('span');
    target.innerHTML = '<span class="katex">x</span>';
    host.appendChild(target);
    attachVisualActions(host, target, () => 'x', 'math', true);
    expect(host.classList.contains('md-visual-inline-host')).toBe(true);
    expect(host.getAttribute('aria-label')).toBe('图表与公式预览');
    expect(Array.from(host.querySelectorAll('button')).map((b) => b.textContent)[2]).toBe(
      '复制 LaTeX',
    );
  });

  it('keeps mouse-down and the context menu from reaching the editor', () => {
    const { host, strip } = widget('mermaid', drawn);
    const reached = vi.fn();
    host.addEventListener('mousedown', reached);
    const down = new MouseEvent('mousedown', { bubbles: true, cancelable: true });
    strip.dispatchEvent(down);
    const menu = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
    strip.dispatchEvent(menu);
    expect(down.defaultPrevented).toBe(true);
    expect(menu.defaultPrevented).toBe(true);
    expect(reached).not.toHaveBeenCalled();
  });

  it.each([0, 1, 2])('shows "visual.notReady" for action %d on an empty diagram', async (index) => {
    const { buttons } = widget('mermaid', '<p>语法错误</p>');
    buttons[index].click();
    await vi.waitFor(() => expect(toasts).toHaveLength(1));
    expect(toasts[0]).toEqual({ message: '请等待渲染完成后重试', kind: 'error' });
    expect(bridge.invoke).not.toHaveBeenCalled();
  });

  it('copies the fenced source with a success toast', async () => {
    const { buttons } = widget('mermaid', drawn, 'graph TD\nA-->B\n\n\n');
    buttons[2].click();
    await vi.waitFor(() => expect(toasts).toHaveLength(1));
    expect(bridge.invoke).toHaveBeenCalledWith('plugin:clipboard-manager|write_text', {
      text: '```mermaid\ngraph TD\nA-->B\n```',
    });
    expect(toasts[0]).toEqual({ message: '已复制', kind: 'success' });
  });

  it('disables every button while an action runs', async () => {
    let release: () => void = () => undefined;
    bridge.invoke.mockImplementation(
      () => new Promise<null>((resolve) => (release = () => resolve(null))),
    );
    const { buttons } = widget('math', '<span class="katex">x</span>', 'x^2');
    buttons[2].click();
    await vi.waitFor(() => expect(bridge.invoke).toHaveBeenCalled());
    expect(buttons.map((b) => b.disabled)).toEqual([true, true, true]);
    release();
    await vi.waitFor(() => expect(buttons.map((b) => b.disabled)).toEqual([false, false, false]));
  });

  it('asks for a viewer window in the page language and theme', async () => {
    document.documentElement.dataset.theme = 'dark';
    const { buttons } = widget('mermaid', drawn, 'graph LR');
    buttons[0].click();
    await vi.waitFor(() => expect(bridge.invoke).toHaveBeenCalled());
    expect(bridge.invoke).toHaveBeenCalledWith('open_visual_preview', {
      data: { kind: 'mermaid', source: 'graph LR', locale: 'zh', theme: 'dark' },
    });
    expect(toasts).toEqual([]);
  });

  it('shows "visual.failed" when the viewer cannot open', async () => {
    bridge.invoke.mockImplementation(async () => Promise.reject('invalid preview request'));
    const { buttons } = widget('math', '<span class="katex">x</span>', 'x');
    buttons[0].click();
    await vi.waitFor(() => expect(toasts).toHaveLength(1));
    expect(toasts[0]).toEqual({ message: '操作未完成，请确认渲染正常后重试', kind: 'error' });
  });

  it('opens the in-page view outside the program', async () => {
    bridge.uninstall();
    // jsdom has the element but not its modal behaviour.
    HTMLDialogElement.prototype.showModal ??= function (this: HTMLDialogElement) {
      this.setAttribute('open', '');
    };
    HTMLDialogElement.prototype.close ??= function (this: HTMLDialogElement) {
      this.removeAttribute('open');
    };
    const { buttons } = widget('mermaid', drawn);
    buttons[0].click();
    await vi.waitFor(() => expect(document.querySelector('dialog.visual-viewer')).not.toBeNull());
  });
});
