// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, renderHook, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ConfirmDialog } from './ConfirmDialog';
import {
  pickCssFile,
  pickFolders,
  pickHtmlSavePath,
  pickImageFile,
  pickMarkdownFile,
  pickPdfSavePath,
  pickSavePath,
} from '../base';
import { extractHeadings, HeadingReading, type Heading } from '../base/markdown';
import { seededRandom, generateDocument } from '../base/markdown/testDocuments';
import { resetSettingsForTests } from '../base/settings';
import { registerTabEditor } from './tabEditors';
import { stubEditor } from './testEditor';
import { useDocumentStore } from './documentStore';
import { OutlinePanel, virtualOutlineMinRows } from './OutlinePanel';
import {
  deferredHeadingScanDelayMs,
  deferredHeadingScanLength,
  headingsBeingRead,
  useHeadings,
} from './useHeadings';

afterEach(cleanup);

describe('ConfirmDialog', () => {
  it('shows the alternative, cancel and confirm buttons in that order', () => {
    const onAlternative = vi.fn();
    const onConfirm = vi.fn();
    render(
      <ConfirmDialog
        locale="en"
        message="Save changes?"
        alternativeLabel="Discard"
        onAlternative={onAlternative}
        confirmLabel="Save"
        onConfirm={onConfirm}
        onCancel={vi.fn()}
      />,
    );
    const buttons = Array.from(document.querySelectorAll('.modal-actions button'));
    expect(buttons.map((b) => [b.textContent, b.className])).toEqual([
      ['Discard', 'btn-secondary'],
      ['Cancel', 'btn-secondary'],
      ['Save', 'btn-primary'],
    ]);
    expect(screen.getByText('Confirm').tagName).toBe('H2');
    expect(screen.getByText('Save changes?').className).toBe('modal-text');
    fireEvent.click(buttons[0]);
    fireEvent.click(buttons[2]);
    expect(onAlternative).toHaveBeenCalledOnce();
    expect(onConfirm).toHaveBeenCalledOnce();
  });

  it('has no alternative button without its handler, and cancels on Escape and backdrop', () => {
    const onCancel = vi.fn();
    render(
      <ConfirmDialog
        locale="en"
        message="m"
        alternativeLabel="Discard"
        onConfirm={vi.fn()}
        onCancel={onCancel}
      />,
    );
    expect(screen.queryByText('Discard')).toBeNull();
    fireEvent.keyDown(window, { key: 'Escape' });
    fireEvent.mouseDown(document.querySelector('.modal-backdrop')!);
    fireEvent.mouseDown(screen.getByText('m'));
    expect(onCancel).toHaveBeenCalledTimes(2);
  });
});

describe('file dialogs', () => {
  let calls: [string, Record<string, unknown>][];
  let answer: unknown;

  beforeEach(() => {
    resetSettingsForTests({ locale: 'en' });
    calls = [];
    window.__VORLANE__ = {
      platform: 'linux',
      invoke: (async (command: string, args: Record<string, unknown>) => {
        calls.push([command, args]);
        return answer;
      }) as never,
      listen: (async () => () => {}) as never,
      Channel: class {} as never,
      convertFileSrc: (p: string) => p,
    };
  });
  afterEach(() => {
    delete window.__VORLANE__;
  });

  it('opens one Markdown file with the Markdown filter', async () => {
    answer = '/d/a.md';
    expect(await pickMarkdownFile()).toBe('/d/a.md');
    expect(calls[0]).toEqual([
      'plugin:dialog|open',
      {
        options: {
          title: 'Open File',
          multiple: false,
          directory: false,
          filters: [{ name: 'Markdown', extensions: ['md', 'markdown', 'txt'] }],
        },
      },
    ]);
  });

  it('answers null when cancelled and a list for folders', async () => {
    answer = null;
    expect(await pickImageFile()).toBeNull();
    expect(await pickFolders()).toBeNull();
    answer = '/one';
    expect(await pickFolders()).toEqual(['/one']);
    answer = ['/a', '/b'];
    expect(await pickFolders()).toEqual(['/a', '/b']);
    expect(calls[1][1]).toEqual({
      options: { title: 'Open Folder', directory: true, multiple: true },
    });
  });

  it('passes default paths to the save dialogs and the right filters', async () => {
    answer = '/x';
    await pickSavePath('/d/a.md');
    await pickSavePath(null);
    await pickPdfSavePath('a.pdf');
    await pickCssFile();
    expect(calls.map(([, args]) => args.options)).toEqual([
      {
        title: 'Save As',
        filters: [{ name: 'Markdown', extensions: ['md', 'markdown', 'txt'] }],
        defaultPath: '/d/a.md',
      },
      { title: 'Save As', filters: [{ name: 'Markdown', extensions: ['md', 'markdown', 'txt'] }] },
      {
        title: 'Export PDF',
        filters: [{ name: 'PDF', extensions: ['pdf'] }],
        defaultPath: 'a.pdf',
      },
      {
        title: 'Choose Stylesheet',
        multiple: false,
        directory: false,
        filters: [{ name: 'CSS', extensions: ['css'] }],
      },
    ]);
  });

  it.each([
    ['a document to open', pickMarkdownFile, 'Open File', '打开文件'],
    ['workspace folders', pickFolders, 'Open Folder', '打开文件夹'],
    ['where to save', () => pickSavePath(null), 'Save As', '另存为'],
    ['an HTML export', pickHtmlSavePath, 'Export HTML', '导出 HTML'],
    ['a PDF export', () => pickPdfSavePath('a.pdf'), 'Export PDF', '导出 PDF'],
    ['an image', pickImageFile, 'Choose Image', '选择图片'],
    ['a stylesheet', pickCssFile, 'Choose Stylesheet', '选择样式表'],
  ])(
    'titles the dialog for %s with its purpose in the interface language',
    async (_name, pick, english, chinese) => {
      answer = null;
      await pick();
      resetSettingsForTests({ locale: 'zh' });
      await pick();
      expect(calls.map(([, args]) => (args.options as { title?: string }).title)).toEqual([
        english,
        chinese,
      ]);
    },
  );
});

describe('OutlinePanel', () => {
  it('shows the empty message without headings', () => {
    render(<OutlinePanel locale="en" headings={[]} activeIndex={null} onJump={vi.fn()} />);
    expect(screen.getByText('This document has no headings')).toBeTruthy();
  });

  it('says it is reading, not that there are no headings, while the first reading runs', () => {
    render(
      <OutlinePanel locale="en" headings={headingsBeingRead} activeIndex={null} onJump={vi.fn()} />,
    );
    expect(screen.queryByText('This document has no headings')).toBeNull();
    expect(document.querySelector('.outline-reading')?.textContent).toBe('Reading headings…');
  });

  it('lists headings with level, depth, tooltip and the active mark, and jumps on click', () => {
    const onJump = vi.fn();
    const headings = extractHeadings('# A\ntext\n### B\n## C\n');
    render(<OutlinePanel locale="en" headings={headings} activeIndex={1} onJump={onJump} />);
    const items = Array.from(document.querySelectorAll<HTMLElement>('.outline-list .outline-item'));
    expect(
      items.map((i) => [i.dataset.level, i.style.getPropertyValue('--outline-depth'), i.title]),
    ).toEqual([
      ['1', '0', 'A'],
      ['3', '2', 'B'],
      ['2', '1', 'C'],
    ]);
    expect(items[1].className).toBe('outline-item active');
    fireEvent.click(screen.getByText('C'));
    expect(onJump).toHaveBeenCalledWith(4);
  });
});

describe('a long outline', () => {
  const rowHeight = 26;
  const headings = extractHeadings(
    Array.from({ length: 1000 }, (_, i) => `## Heading ${i}\n`).join(''),
  );

  /** The outline in a scroll container 520 px high, with the layout jsdom lacks. */
  function renderScrolled(activeIndex: number | null = null) {
    const view = render(
      <div className="sidebar-content" style={{ overflowY: 'auto' }}>
        <OutlinePanel locale="en" headings={headings} activeIndex={activeIndex} onJump={vi.fn()} />
      </div>,
    );
    const scroller = view.container.firstElementChild as HTMLElement;
    Object.defineProperty(scroller, 'clientHeight', { value: 520 });
    const list = scroller.querySelector('ul')!;
    vi.spyOn(list, 'getBoundingClientRect').mockImplementation(
      () => ({ top: -scroller.scrollTop }) as DOMRect,
    );
    return { view, scroller, list };
  }
  const shownTexts = () =>
    Array.from(document.querySelectorAll('.outline-item')).map((row) => row.textContent);

  it('renders only the rows in view, with padding for the rest', () => {
    expect(headings.length).toBeGreaterThanOrEqual(virtualOutlineMinRows);
    const { scroller, list } = renderScrolled();
    act(() => void scroller.dispatchEvent(new Event('scroll')));
    expect(shownTexts()).toHaveLength(20 + 20);
    expect(shownTexts()[0]).toBe('Heading 0');

    scroller.scrollTop = 500 * rowHeight;
    act(() => void scroller.dispatchEvent(new Event('scroll')));
    const shown = shownTexts();
    expect(shown[0]).toBe('Heading 480');
    expect(shown).toContain('Heading 519');
    expect(list.style.paddingTop).toBe(`${480 * rowHeight}px`);
    expect(list.style.paddingBottom).toBe(`${(1000 - 540) * rowHeight}px`);
  });

  it('scrolls its container to keep the active row in view', () => {
    const { scroller, view } = renderScrolled();
    view.rerender(
      <div className="sidebar-content" style={{ overflowY: 'auto' }}>
        <OutlinePanel locale="en" headings={headings} activeIndex={800} onJump={vi.fn()} />
      </div>,
    );
    expect(scroller.scrollTop).toBe(801 * rowHeight - 520);
  });
});

describe('OutlinePanel callbacks', () => {
  it('jumps through the newest callback after a re-render that kept the rows', () => {
    const headings = extractHeadings('# A\n');
    const first = vi.fn();
    const second = vi.fn();
    const view = render(
      <OutlinePanel locale="en" headings={headings} activeIndex={null} onJump={first} />,
    );
    view.rerender(
      <OutlinePanel locale="en" headings={headings} activeIndex={null} onJump={second} />,
    );
    fireEvent.click(screen.getByText('A'));
    expect(first).not.toHaveBeenCalled();
    expect(second).toHaveBeenCalledWith(1);
  });
});

describe('useHeadings', () => {
  beforeEach(() => {
    // Frames on the (fake) clock, and the task after a frame a timer.
    vi.stubGlobal('requestAnimationFrame', (draw: FrameRequestCallback) =>
      setTimeout(() => draw(performance.now()), 16),
    );
    vi.stubGlobal('cancelAnimationFrame', (frame: ReturnType<typeof setTimeout>) =>
      clearTimeout(frame),
    );
    vi.stubGlobal('MessageChannel', undefined);
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.restoreAllMocks();
    vi.unstubAllGlobals();
  });

  it('scans small texts at once and keeps an unchanged list’s identity', () => {
    const { result, rerender } = renderHook(({ text }) => useHeadings(text), {
      initialProps: { text: '# A\nx' },
    });
    const first = result.current;
    expect(first.map((h) => h.text)).toEqual(['A']);
    rerender({ text: '# A\nxy' });
    expect(result.current).toBe(first);
    rerender({ text: '# B\nxy' });
    expect(result.current.map((h) => h.text)).toEqual(['B']);
  });

  it('takes the headings from the active tab’s editor while it holds the text, else scans', () => {
    const fromTree: Heading[] = [
      { level: 2, text: 'From the tree', line: 1, anchor: 'from-the-tree' },
    ];
    const unregister = registerTabEditor(
      useDocumentStore.getState().activeId,
      stubEditor({ headings: (text) => (text === '# A' ? fromTree : null) }),
    );
    try {
      const { result, rerender } = renderHook(({ text }) => useHeadings(text), {
        initialProps: { text: '# A' },
      });
      expect(result.current).toEqual(fromTree);
      rerender({ text: '# B' });
      expect(result.current.map((h) => h.text)).toEqual(['B']);
    } finally {
      unregister();
    }
  });

  it('reads nothing while no outline shows the headings, and reads them once shown', () => {
    vi.useFakeTimers();
    const headings = vi.fn((text: string) => (text.startsWith('# ') ? null : []));
    const unregister = registerTabEditor(
      useDocumentStore.getState().activeId,
      stubEditor({ headings }),
    );
    try {
      const large = `# A\n${'x'.repeat(deferredHeadingScanLength)}`;
      const cases = [
        { text: '# A\nx', shown: false, expected: [] },
        { text: large, shown: false, expected: [] },
        { text: '# A\nx', shown: true, expected: ['A'] },
        { text: '# B\nx', shown: false, expected: [] },
      ];
      for (const { text, shown, expected } of cases) {
        headings.mockClear();
        const { result } = renderHook(() => useHeadings(text, shown));
        act(() => vi.advanceTimersByTime(deferredHeadingScanDelayMs));
        expect(
          result.current.map((h) => h.text),
          `${text.length} ${shown}`,
        ).toEqual(expected);
        if (!shown) expect(headings.mock.calls.every(([read]) => read === '')).toBe(true);
      }
      const { result, rerender } = renderHook(({ shown }) => useHeadings(large, shown), {
        initialProps: { shown: false },
      });
      rerender({ shown: true });
      act(() => vi.advanceTimersByTime(deferredHeadingScanDelayMs));
      act(() => vi.runAllTimers());
      expect(result.current.map((h) => h.text)).toEqual(['A']);
    } finally {
      unregister();
    }
  });

  it('reads a large text first in slices between frames, later through the editor after a pause', () => {
    vi.useFakeTimers();
    const headings = vi.fn((text: string) =>
      text.startsWith('# C') ? [{ level: 1, text: 'C', line: 1, anchor: 'c' }] : null,
    );
    const unregister = registerTabEditor(
      useDocumentStore.getState().activeId,
      stubEditor({ headings }),
    );
    try {
      const body = 'x'.repeat(deferredHeadingScanLength);
      const { result, rerender } = renderHook(({ text }) => useHeadings(text), {
        initialProps: { text: `# A\n${body}` },
      });
      expect(result.current).toEqual([]);
      act(() => vi.runAllTimers());
      expect(result.current.map((h) => h.text)).toEqual(['A']);
      // The first reading never asks the editor: its reading of a new text reads all of it.
      expect(headings).not.toHaveBeenCalled();
      rerender({ text: `# B\n${body}` });
      expect(result.current.map((h) => h.text)).toEqual(['A']);
      // The editor does not hold this text: the scanner reads it, in slices again.
      act(() => vi.advanceTimersByTime(deferredHeadingScanDelayMs));
      act(() => vi.runAllTimers());
      expect(result.current.map((h) => h.text)).toEqual(['B']);
      rerender({ text: `# C\n${body}` });
      act(() => vi.advanceTimersByTime(deferredHeadingScanDelayMs));
      expect(result.current.map((h) => h.text)).toEqual(['C']);
      expect(headings).toHaveBeenLastCalledWith(`# C\n${body}`);
    } finally {
      unregister();
    }
  });

  it('drops a reading in slices when the text or the tab changes, and gives what one reading gives', () => {
    vi.useFakeTimers();
    // A clock that moves a millisecond per look: a slice reads a few thousand lines.
    let clock = 0;
    vi.spyOn(performance, 'now').mockImplementation(() => (clock += 1));
    const random = seededRandom(7);
    let text = generateDocument(random, 14_000);
    expect(text.length).toBeGreaterThan(deferredHeadingScanLength);
    const first = useDocumentStore.getState().newTab('first');
    const other = useDocumentStore.getState().newTab('other');
    useDocumentStore.getState().activateTab(first);
    const { result, rerender } = renderHook(({ text: current }) => useHeadings(current), {
      initialProps: { text },
    });
    const seen: Heading[][] = [];
    const steps = vi.spyOn(HeadingReading.prototype, 'step');
    // Edits between slices: each drops the reading under way.
    for (const edit of ['# Inserted\n\n', 'Setext\n===\n\n', '```\n# not a heading\n']) {
      steps.mockClear();
      act(() => vi.advanceTimersByTime(deferredHeadingScanDelayMs));
      while (steps.mock.calls.length < 2) act(() => vi.advanceTimersToNextTimer());
      expect(steps.mock.results.every((step) => step.value === false)).toBe(true);
      seen.push(result.current);
      const at = text.indexOf('\n\n', (text.length * seen.length) / 4) + 2;
      text = text.slice(0, at) + edit + text.slice(at);
      rerender({ text });
    }
    act(() => vi.runAllTimers());
    expect(seen.every((headings) => headings.length === 0)).toBe(true);
    expect(result.current).toEqual(extractHeadings(text));
    // Another tab: its own first reading; the first tab's list is not shown meanwhile.
    act(() => useDocumentStore.getState().activateTab(other));
    const otherText = `# Other\n${'y'.repeat(deferredHeadingScanLength)}`;
    rerender({ text: otherText });
    expect(result.current).toEqual([]);
    act(() => vi.runAllTimers());
    expect(result.current.map((h) => h.text)).toEqual(['Other']);
  });

  it('hands out the being-read list until the first reading of a large text is done, and for each new tab', () => {
    vi.useFakeTimers();
    const first = useDocumentStore.getState().newTab('first');
    const other = useDocumentStore.getState().newTab('other');
    useDocumentStore.getState().activateTab(first);
    const plain = 'x\n'.repeat(deferredHeadingScanLength);
    const { result, rerender } = renderHook(({ text }) => useHeadings(text), {
      initialProps: { text: plain },
    });
    expect(result.current).toBe(headingsBeingRead);
    act(() => vi.runAllTimers());
    // Read: a document without headings, which the outline says.
    expect(result.current).toEqual([]);
    expect(result.current).not.toBe(headingsBeingRead);
    // An edit: the list read stands while the new text waits for its reading.
    rerender({ text: `${plain}y` });
    expect(result.current).not.toBe(headingsBeingRead);
    act(() => useDocumentStore.getState().activateTab(other));
    rerender({ text: `# Other\n${plain}` });
    expect(result.current).toBe(headingsBeingRead);
    act(() => vi.runAllTimers());
    expect(result.current.map((h) => h.text)).toEqual(['Other']);
  });

  it('renders nothing anew when a later reading of a large text finds the same headings', () => {
    vi.useFakeTimers();
    const unregister = registerTabEditor(
      useDocumentStore.getState().activeId,
      stubEditor({ headings: () => [{ level: 1, text: 'A', line: 1, anchor: 'a' }] }),
    );
    try {
      const body = 'x'.repeat(deferredHeadingScanLength);
      let renders = 0;
      const { result, rerender } = renderHook(
        ({ text }) => {
          renders += 1;
          return useHeadings(text);
        },
        { initialProps: { text: `# A\n${body}` } },
      );
      act(() => vi.runAllTimers());
      const first = result.current;
      expect(first.map((h) => h.text)).toEqual(['A']);
      for (const text of [`# A\n${body}y`, `# A\n${body}yz`]) {
        rerender({ text });
        const rendered = renders;
        act(() => vi.runAllTimers());
        expect(renders).toBe(rendered);
        expect(result.current).toBe(first);
      }
    } finally {
      unregister();
    }
  });

  it('keeps the list while the tab’s editor holds an edit not yet reported, and reads the reported text', () => {
    vi.useFakeTimers();
    let unreported = false;
    const unregister = registerTabEditor(
      useDocumentStore.getState().activeId,
      stubEditor({ hasUnreportedEdit: () => unreported }),
    );
    try {
      const body = 'x'.repeat(deferredHeadingScanLength);
      const { result, rerender } = renderHook(({ text }) => useHeadings(text), {
        initialProps: { text: `# A\n${body}` },
      });
      act(() => vi.runAllTimers());
      expect(result.current.map((h) => h.text)).toEqual(['A']);
      unreported = true;
      rerender({ text: `# B\n${body}` });
      act(() => vi.runAllTimers());
      expect(result.current.map((h) => h.text)).toEqual(['A']);
      unreported = false;
      rerender({ text: `# C\n${body}` });
      act(() => vi.runAllTimers());
      expect(result.current.map((h) => h.text)).toEqual(['C']);
    } finally {
      unregister();
    }
  });
});
