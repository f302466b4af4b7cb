// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { installFakeBridge, type FakeBridge } from '../platform/testing';
import { createDefaultTab, type DocumentTab } from '../workspace';
import { AboutDialog } from './AboutDialog';
import { Menubar } from './Menubar';
import type { MenuGroup } from './menubarModel';
import { StatusBar } from './StatusBar';
import { TabBar } from './TabBar';
import { WelcomePage } from './WelcomePage';
import { WindowControls } from './WindowControls';

let bridge: FakeBridge | null = null;
afterEach(() => {
  cleanup();
  bridge?.uninstall();
  bridge = null;
  vi.useRealTimers();
});

function flush() {
  return act(async () => {
    await new Promise((resolve) => setTimeout(resolve, 0));
  });
}

describe('Menubar', () => {
  const run = vi.fn();
  const model: MenuGroup[] = [
    {
      id: 'menu.file',
      label: 'File',
      items: [
        { label: 'New', shortcut: 'Ctrl+N', action: () => run('new') },
        { label: '', separator: true },
        { label: 'Gone', action: () => run('gone'), disabled: true },
        {
          label: 'Open Recent',
          children: [{ label: 'a.md', title: '/d/a.md', action: () => run('recent') }],
        },
      ],
    },
    {
      id: 'menu.view',
      label: 'View',
      items: [{ label: 'Sidebar', checked: true, action: () => run('sidebar') }],
    },
  ];
  const trigger = (label: string) => screen.getByRole('menuitem', { name: label });

  it('opens on press, switches on hover while open, closes on Escape', () => {
    render(<Menubar model={model} />);
    expect(screen.queryByRole('menu')).toBeNull();
    fireEvent.mouseDown(trigger('File'));
    expect(screen.getByRole('menu', { name: 'File' })).toBeTruthy();
    expect(trigger('File').className).toContain('active');
    fireEvent.mouseEnter(trigger('View'));
    expect(screen.getByRole('menu', { name: 'View' })).toBeTruthy();
    expect(screen.queryByRole('menu', { name: 'File' })).toBeNull();
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(screen.queryByRole('menu')).toBeNull();
    fireEvent.mouseEnter(trigger('View'));
    expect(screen.queryByRole('menu')).toBeNull();
  });

  it('closes when pressed again or pressed outside', () => {
    render(<Menubar model={model} />);
    fireEvent.mouseDown(trigger('File'));
    fireEvent.mouseDown(trigger('File'));
    expect(screen.queryByRole('menu')).toBeNull();
    fireEvent.mouseDown(trigger('File'));
    fireEvent.mouseDown(document.body);
    expect(screen.queryByRole('menu')).toBeNull();
  });

  it('acts on press, keeps the focus where it was and closes', () => {
    run.mockClear();
    render(<Menubar model={model} />);
    fireEvent.mouseDown(trigger('File'));
    const item = screen.getByRole('menuitem', { name: /New/ });
    expect(fireEvent.mouseDown(item)).toBe(false);
    expect(run).toHaveBeenCalledWith('new');
    expect(screen.queryByRole('menu')).toBeNull();
  });

  it('does not run a disabled entry', () => {
    run.mockClear();
    render(<Menubar model={model} />);
    fireEvent.mouseDown(trigger('File'));
    fireEvent.mouseDown(screen.getByRole('menuitem', { name: /Gone/ }));
    expect(run).not.toHaveBeenCalled();
  });

  it('opens a submenu on hover and runs its entry', () => {
    run.mockClear();
    render(<Menubar model={model} />);
    fireEvent.mouseDown(trigger('File'));
    const row = screen.getByRole('menuitem', { name: /Open Recent/ }).closest('li')!;
    fireEvent.mouseEnter(row);
    expect(row.className).toContain('is-open');
    fireEvent.mouseDown(screen.getByRole('menuitem', { name: /a\.md/ }));
    expect(run).toHaveBeenCalledWith('recent');
    expect(screen.queryByRole('menu')).toBeNull();
  });

  it('moves a submenu opened near the window’s bottom right corner up and to the left', () => {
    const rowBox = { left: 800, top: 740, right: 1010, bottom: 766, width: 210, height: 26 };
    const spies = [
      vi
        .spyOn(HTMLElement.prototype, 'getBoundingClientRect')
        .mockReturnValue({ ...rowBox, x: rowBox.left, y: rowBox.top, toJSON: () => rowBox }),
      vi.spyOn(HTMLElement.prototype, 'offsetWidth', 'get').mockReturnValue(240),
      vi.spyOn(HTMLElement.prototype, 'scrollHeight', 'get').mockReturnValue(300),
    ];
    try {
      render(<Menubar model={model} />);
      fireEvent.mouseDown(trigger('File'));
      fireEvent.mouseEnter(screen.getByRole('menuitem', { name: /Open Recent/ }).closest('li')!);
      const submenu = document.querySelector<HTMLElement>('.menubar-submenu')!;
      // jsdom's window is 1024 × 768: the submenu ends 4 pixels above its bottom, left of its row.
      expect(window.innerWidth).toBe(1024);
      expect(window.innerHeight).toBe(768);
      expect(submenu.style.top).toBe(`${768 - 4 - 300 - 740}px`);
      expect(submenu.style.left).toBe(`${800 + 2 - 240 - 800}px`);
    } finally {
      for (const spy of spies) spy.mockRestore();
    }
  });

  it('marks check entries and only them', () => {
    render(<Menubar model={model} />);
    fireEvent.mouseDown(trigger('View'));
    const item = screen.getByRole('menuitem', { name: /Sidebar/ });
    expect(item.getAttribute('aria-checked')).toBe('true');
    expect(item.querySelector('.menubar-check.is-checked')).not.toBeNull();
    fireEvent.mouseDown(trigger('File'));
    expect(screen.getByRole('menuitem', { name: /New/ }).hasAttribute('aria-checked')).toBe(false);
  });
});

describe('WindowControls', () => {
  it('asks whether the window is maximized at mount and after each resize', async () => {
    let maximized = false;
    bridge = installFakeBridge((command) =>
      command === 'plugin:window|is_maximized' ? maximized : null,
    );
    render(<WindowControls locale="en" />);
    await flush();
    expect(screen.getByRole('button', { name: 'Maximize' })).toBeTruthy();
    maximized = true;
    act(() => bridge!.emit('window:resized', { width: 1600, height: 1000 }));
    await flush();
    const restore = screen.getByRole('button', { name: 'Restore' });
    fireEvent.click(restore);
    fireEvent.click(screen.getByRole('button', { name: 'Minimize' }));
    fireEvent.click(screen.getByRole('button', { name: 'Close' }));
    const commands = bridge.invoke.mock.calls.map((call) => call[0]);
    expect(commands).toEqual(
      expect.arrayContaining([
        'plugin:window|toggle_maximize',
        'plugin:window|minimize',
        'plugin:window|close',
      ]),
    );
  });
});

function tab(path: string | null, extra: Partial<DocumentTab> = {}): DocumentTab {
  return { ...createDefaultTab('preview'), path, welcomeDismissed: true, ...extra };
}

describe('TabBar', () => {
  const tabs = [
    tab('/d/one.md'),
    tab(null, { dirty: true }),
    tab('/d/three.md', { externalStatus: 'conflict' }),
  ];
  const props = () => ({
    tabs,
    activeId: tabs[0].id,
    locale: 'en' as const,
    onSelect: vi.fn(),
    onClose: vi.fn(),
    onCloseMany: vi.fn(),
    onNew: vi.fn(),
    onCopyPath: vi.fn(),
  });

  it('shows labels, marks and the roving tab index', () => {
    render(<TabBar {...props()} />);
    const buttons = screen.getAllByRole('tab');
    expect(buttons.map((b) => b.textContent)).toEqual(['one.md', 'Untitled●', 'three.md●']);
    expect(buttons.map((b) => b.tabIndex)).toEqual([0, -1, -1]);
    expect(buttons[0].getAttribute('aria-selected')).toBe('true');
    expect(buttons[0].getAttribute('aria-controls')).toBe(`panel-${tabs[0].id}`);
    expect(buttons[0].title).toBe('/d/one.md');
    expect(screen.getByLabelText('Unsaved changes')).toBeTruthy();
    expect(screen.getByLabelText(/Both the disk file and editor have changed/)).toBeTruthy();
  });

  it('names a tab panel only for tabs that have one', () => {
    const welcome = tab(null, { welcomeDismissed: false });
    const typed = tab(null, { content: 'x', welcomeDismissed: false });
    render(<TabBar {...props()} tabs={[welcome, typed]} activeId={welcome.id} />);
    expect(screen.getAllByRole('tab').map((b) => b.getAttribute('aria-controls'))).toEqual([
      null,
      `panel-${typed.id}`,
    ]);
  });

  it('moves the selection with arrow keys, wrapping, and focuses the new tab next frame', () => {
    const p = props();
    render(<TabBar {...p} />);
    const first = screen.getAllByRole('tab')[0];
    fireEvent.keyDown(first, { key: 'ArrowLeft' });
    fireEvent.keyDown(first, { key: 'ArrowRight' });
    fireEvent.keyDown(first, { key: 'End' });
    fireEvent.keyDown(first, { key: 'a' });
    expect(p.onSelect.mock.calls).toEqual([[tabs[2].id], [tabs[1].id], [tabs[2].id]]);
  });

  it('closes through the close button without selecting', () => {
    const p = props();
    render(<TabBar {...p} />);
    // The close button is the pointer's: hidden from the tab list's roles.
    fireEvent.click(screen.getByTitle('Close one.md'));
    expect(p.onClose).toHaveBeenCalledWith(tabs[0].id);
    expect(p.onSelect).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole('button', { name: 'New document' }));
    expect(p.onNew).toHaveBeenCalled();
  });

  it('opens the context menu on right-click and closes it on a scroll of the list', () => {
    const p = props();
    render(<TabBar {...p} />);
    const middle = screen.getAllByRole('tab')[1].parentElement!;
    fireEvent.contextMenu(middle, { clientX: 50, clientY: 20 });
    expect(screen.getByText('Close Tabs to the Right')).toBeTruthy();
    fireEvent.scroll(screen.getByRole('tablist'));
    expect(screen.queryByText('Close Tabs to the Right')).toBeNull();
    fireEvent.contextMenu(middle, { clientX: 50, clientY: 20 });
    fireEvent.click(screen.getByText('Close Others'));
    expect(p.onCloseMany).toHaveBeenCalledWith([tabs[0].id, tabs[2].id]);
  });

  it('scrolls the selected tab into view, but not the first one of a list just mounted', () => {
    const scrolled = vi.fn();
    const original = HTMLElement.prototype.scrollIntoView;
    HTMLElement.prototype.scrollIntoView = function (this: HTMLElement) {
      scrolled(this.textContent);
    };
    try {
      const p = props();
      const { rerender, unmount } = render(<TabBar {...p} />);
      expect(scrolled).not.toHaveBeenCalled();
      rerender(<TabBar {...p} activeId={tabs[2].id} />);
      rerender(<TabBar {...p} activeId={tabs[0].id} />);
      expect(scrolled.mock.calls).toEqual([['three.md●'], ['one.md']]);
      unmount();

      scrolled.mockClear();
      render(<TabBar {...p} activeId={tabs[1].id} />);
      expect(scrolled.mock.calls).toEqual([['Untitled●']]);
    } finally {
      HTMLElement.prototype.scrollIntoView = original;
    }
  });

  it('keeps the selected tab in view when the list becomes narrower, not at its first width', () => {
    const scrolled = vi.fn();
    const original = HTMLElement.prototype.scrollIntoView;
    HTMLElement.prototype.scrollIntoView = function (this: HTMLElement) {
      scrolled(this.textContent);
    };
    let report: (width: number) => void = () => {};
    const originalObserver = globalThis.ResizeObserver;
    globalThis.ResizeObserver = class {
      constructor(callback: ResizeObserverCallback) {
        report = (width) =>
          callback(
            [{ contentRect: { width } } as ResizeObserverEntry],
            this as unknown as ResizeObserver,
          );
      }
      observe() {}
      unobserve() {}
      disconnect() {}
    };
    try {
      render(<TabBar {...props()} activeId={tabs[0].id} />);
      report(900);
      report(900);
      expect(scrolled).not.toHaveBeenCalled();
      report(500);
      expect(scrolled.mock.calls).toEqual([['one.md']]);
    } finally {
      HTMLElement.prototype.scrollIntoView = original;
      globalThis.ResizeObserver = originalObserver;
    }
  });

  it('drops the menu when its tab goes away', () => {
    const p = props();
    const { rerender } = render(<TabBar {...p} />);
    fireEvent.contextMenu(screen.getAllByRole('tab')[2].parentElement!, { clientX: 5, clientY: 5 });
    expect(screen.getByText('Close All')).toBeTruthy();
    rerender(<TabBar {...p} tabs={tabs.slice(0, 2)} />);
    expect(screen.queryByText('Close All')).toBeNull();
  });
});

describe('StatusBar', () => {
  const stats = { words: 3, chars: 12, lines: 2, readMin: 1 };

  it('shows mode, flags, figures and a path button that copies', () => {
    const onCopyPath = vi.fn();
    const { container } = render(
      <StatusBar
        locale="en"
        mode="source"
        stats={stats}
        path="/d/a.md"
        dirty
        cursorLine={4}
        focusMode
        typewriterMode={false}
        onCopyPath={onCopyPath}
      />,
    );
    const items = [...container.querySelectorAll('.status-item')].map((e) => e.textContent);
    expect(items).toEqual([
      'Source',
      'Modified · Focus',
      'Ln 4',
      '3 words',
      '12 chars',
      '2 lines',
      '~1 min read',
    ]);
    const button = screen.getByRole('button', { name: '/d/a.md' });
    expect(button.title).toBe('/d/a.md\nClick to copy the path');
    fireEvent.click(button);
    expect(onCopyPath).toHaveBeenCalledWith('/d/a.md');
  });

  it('has no flags and a disabled path button for a clean untitled document', () => {
    const { container } = render(
      <StatusBar
        locale="en"
        mode="preview"
        stats={stats}
        path={null}
        dirty={false}
        cursorLine={1}
        focusMode={false}
        typewriterMode={false}
        onCopyPath={vi.fn()}
      />,
    );
    expect(container.querySelectorAll('.status-sep')).toHaveLength(1);
    const button = screen.getByRole('button', { name: 'Not saved' }) as HTMLButtonElement;
    expect(button.disabled).toBe(true);
  });
});

describe('WelcomePage', () => {
  it('lists at most five recent files and wires the actions', () => {
    const handlers = {
      onNew: vi.fn(),
      onOpen: vi.fn(),
      onOpenFolder: vi.fn(),
      onOpenSample: vi.fn(),
      onOpenRecent: vi.fn(),
      onOpenSettings: vi.fn(),
    };
    const recent = Array.from({ length: 7 }, (_, i) => `/d/r${i}.md`);
    const { container } = render(<WelcomePage locale="en" recentFiles={recent} {...handlers} />);
    expect(container.querySelectorAll('.welcome-recent-item')).toHaveLength(5);
    fireEvent.click(screen.getByText('View Sample'));
    fireEvent.click(screen.getByTitle('/d/r1.md'));
    expect(handlers.onOpenSample).toHaveBeenCalled();
    expect(handlers.onOpenRecent).toHaveBeenCalledWith('/d/r1.md');
  });

  it('has no recent block without recent files', () => {
    const { container } = render(
      <WelcomePage
        locale="en"
        recentFiles={[]}
        onNew={vi.fn()}
        onOpen={vi.fn()}
        onOpenFolder={vi.fn()}
        onOpenSample={vi.fn()}
        onOpenRecent={vi.fn()}
        onOpenSettings={vi.fn()}
      />,
    );
    expect(container.querySelector('.welcome-recent')).toBeNull();
  });
});

describe('AboutDialog', () => {
  it('shows the version when the shell answers and closes on OK', async () => {
    bridge = installFakeBridge((command) => (command === 'plugin:app|version' ? '0.2.22' : null));
    const onClose = vi.fn();
    render(<AboutDialog locale="en" onClose={onClose} />);
    await flush();
    expect(screen.getByText('Version 0.2.22')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'OK' }));
    expect(onClose).toHaveBeenCalled();
  });

  it('hides the version line when the shell fails', async () => {
    bridge = installFakeBridge((command) => {
      if (command === 'plugin:app|version') throw new Error('no');
      return null;
    });
    render(<AboutDialog locale="en" onClose={vi.fn()} />);
    await flush();
    expect(screen.queryByText(/^Version/)).toBeNull();
  });
});
