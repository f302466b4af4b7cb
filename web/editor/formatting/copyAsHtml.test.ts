// @vitest-environment jsdom
import { EditorSelection, EditorState } from '@codemirror/state';
import { EditorView } from '@codemirror/view';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { registerExportPipeline, type ExportPipeline } from '../../base';
import { resetSettingsForTests } from '../../base/settings';
import { runEditorAction, stubLayoutForEditorTests } from '../testSupport';
import { setEditorHost, type EditorHost } from '../host';

stubLayoutForEditorTests();

describe('copy as HTML', () => {
  const markdownToBodyHtml = vi.fn<ExportPipeline['markdownToBodyHtml']>(
    async (markdown) => `<p>${markdown}</p>`,
  );
  const messages: string[] = [];
  const errors: unknown[] = [];
  let clipboard: Record<string, string> = {};
  let copyReachesThePage = true;
  let view: EditorView;

  beforeEach(() => {
    resetSettingsForTests({ locale: 'en' });
    messages.length = 0;
    errors.length = 0;
    clipboard = {};
    copyReachesThePage = true;
    markdownToBodyHtml.mockClear();
    registerExportPipeline(async () => ({
      markdownToHtml: vi.fn(),
      writeHtmlPage: vi.fn(),
      markdownToBodyHtml,
    }));
    setEditorHost({
      showMessage: (message: string) => messages.push(message),
      showError: (error: unknown) => errors.push(error),
    } as unknown as EditorHost);
    // jsdom has no clipboard: the copy command fires the page's copy event
    // with a clipboard that records what the page put on it.
    document.execCommand = vi.fn((command: string) => {
      if (command !== 'copy' || !copyReachesThePage) return false;
      const event = new Event('copy', { cancelable: true }) as ClipboardEvent;
      Object.defineProperty(event, 'clipboardData', {
        value: { setData: (type: string, data: string) => (clipboard[type] = data) },
      });
      document.dispatchEvent(event);
      return true;
    });
    view = new EditorView({
      state: EditorState.create({ doc: 'one ==two==\nthree' }),
      parent: document.body,
    });
  });
  afterEach(() => {
    view.destroy();
    registerExportPipeline(null);
    setEditorHost(null);
  });

  const copied = () => vi.waitFor(() => expect(messages.length + errors.length).toBe(1));

  it('copies the whole document as HTML beside its Markdown when nothing is selected', async () => {
    expect(runEditorAction(view, 'copyHtml')).toBe(true);
    await copied();
    expect(markdownToBodyHtml).toHaveBeenCalledWith('one ==two==\nthree');
    expect(clipboard).toEqual({
      'text/html': '<p>one ==two==\nthree</p>',
      'text/plain': 'one ==two==\nthree',
    });
    expect(messages).toEqual(['HTML copied']);
  });

  it('copies only the selection', async () => {
    view.dispatch({ selection: EditorSelection.range(4, 11) });
    runEditorAction(view, 'copyHtml');
    await copied();
    expect(clipboard['text/plain']).toBe('==two==');
  });

  it('reports a failed conversion or clipboard through the host', async () => {
    markdownToBodyHtml.mockRejectedValueOnce(new Error('broken'));
    runEditorAction(view, 'copyHtml');
    await copied();
    expect(errors).toEqual([new Error('broken')]);

    errors.length = 0;
    copyReachesThePage = false;
    runEditorAction(view, 'copyHtml');
    await copied();
    expect(errors).toEqual([new Error('Could not put the HTML on the clipboard')]);
    expect(messages).toEqual([]);
  });
});

describe('copy as HTML through the asynchronous clipboard', () => {
  const written: ClipboardItem[][] = [];
  let releaseHtml: ((html: string) => void) | null = null;
  // jsdom's blobs have no text(); WebKit's do.
  const blobText = (blob: Blob) =>
    new Promise<string>((resolve) => {
      const reader = new FileReader();
      reader.onload = () => resolve(String(reader.result));
      reader.readAsText(blob);
    });
  let view: EditorView;
  const messages: string[] = [];

  class FakeClipboardItem {
    constructor(readonly items: Record<string, Blob | Promise<Blob>>) {}
  }

  beforeEach(() => {
    resetSettingsForTests({ locale: 'en' });
    written.length = 0;
    messages.length = 0;
    releaseHtml = null;
    vi.stubGlobal('ClipboardItem', FakeClipboardItem);
    Object.defineProperty(navigator, 'clipboard', {
      configurable: true,
      value: { write: vi.fn(async (items: ClipboardItem[]) => void written.push(items)) },
    });
    registerExportPipeline(async () => ({
      markdownToHtml: vi.fn(),
      writeHtmlPage: vi.fn(),
      markdownToBodyHtml: () => new Promise<string>((resolve) => (releaseHtml = resolve)),
    }));
    setEditorHost({
      showMessage: (message: string) => messages.push(message),
      showError: (error: unknown) => messages.push(String(error)),
    } as unknown as EditorHost);
    view = new EditorView({
      state: EditorState.create({ doc: '# T' }),
      parent: document.body,
    });
  });
  afterEach(() => {
    view.destroy();
    vi.unstubAllGlobals();
    Reflect.deleteProperty(navigator, 'clipboard');
    registerExportPipeline(null);
    setEditorHost(null);
  });

  it('hands the clipboard one item inside the click, its HTML promised', async () => {
    runEditorAction(view, 'copyHtml');
    // Written before the conversion has finished: still inside the click.
    expect(written).toHaveLength(1);
    const item = written[0][0] as unknown as FakeClipboardItem;
    expect(Object.keys(item.items).sort()).toEqual(['text/html', 'text/plain']);
    expect(await blobText(item.items['text/plain'] as Blob)).toBe('# T');
    await vi.waitFor(() => expect(releaseHtml).not.toBeNull());
    releaseHtml!('<h1>T</h1>');
    expect(await blobText(await item.items['text/html'])).toBe('<h1>T</h1>');
    await vi.waitFor(() => expect(messages).toEqual(['HTML copied']));
  });
});
