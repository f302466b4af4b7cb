// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { registerExportPipeline, type ExportPipeline } from '../base';
import { resetSettingsForTests } from '../base/settings';
import { installFakeBackend, type FakeBackend } from '../platform/testing';
import { loadFile, setDocumentAppHost } from '../workspace/documentIo';
import { resetDocumentPage, collectToasts } from '../workspace/documentIo/testPage';
import { hasPendingWriteTo, useDocumentStore } from '../workspace';
import {
  exportHtml,
  exportPdf,
  pageWriteLength,
  pdfFileName,
  writePageFile,
} from './exportCommands';

describe('pdfFileName', () => {
  it.each([
    [null, 'document.pdf'],
    ['/d/notes.md', 'notes.pdf'],
    ['/d/Notes.MD', 'Notes.pdf'],
    ['/d/guide.markdown', 'guide.pdf'],
    ['/d/Notes.MARKDOWN', 'Notes.pdf'],
    ['C:\\d\\plan.txt', 'plan.pdf'],
    ['/d/page.html', 'page.html.pdf'],
    ['/d/archive.tar', 'archive.tar.pdf'],
    ['/d/a.md.md', 'a.md.pdf'],
  ])('%s gives %s', (path, expected) => {
    expect(pdfFileName(path)).toBe(expected);
  });
});

describe('the export commands', () => {
  let backend: FakeBackend;
  let toasts: ReturnType<typeof collectToasts>;
  const markdownToHtml = vi.fn<ExportPipeline['markdownToHtml']>(
    async (markdown) => `<page>${markdown}</page>`,
  );
  // The page written in two texts, as the real pipeline writes it in several.
  const writeHtmlPage = vi.fn<ExportPipeline['writeHtmlPage']>(async (...args) => {
    const out = args[7];
    const page = await markdownToHtml(...(args.slice(0, 7) as Parameters<typeof markdownToHtml>));
    await out.write(page.slice(0, 6));
    await out.write(page.slice(6));
  });
  const pipeline: ExportPipeline = { markdownToHtml, writeHtmlPage, markdownToBodyHtml: vi.fn() };
  const store = () => useDocumentStore.getState();
  const dialogs = () => backend.calls('plugin:dialog|save');

  beforeEach(async () => {
    await resetDocumentPage({ locale: 'en' });
    backend = installFakeBackend();
    backend.dir('/out');
    toasts = collectToasts();
    markdownToHtml.mockClear();
    registerExportPipeline(async () => pipeline);
  });
  afterEach(() => {
    toasts.stop();
    backend.uninstall();
    registerExportPipeline(null);
  });

  it('write the active document as a page in the current themes and language', async () => {
    resetSettingsForTests({
      locale: 'zh',
      appearance: { colorTheme: 'dark', markdownTheme: 'nord' },
    });
    store().openTab('/docs/R&D.md', '# Plan');
    backend.saveAnswers.push('/out/plan.html');
    await exportHtml();
    expect(dialogs()).toEqual([
      { options: { title: '导出 HTML', filters: [{ name: 'HTML', extensions: ['html'] }] } },
    ]);
    expect(markdownToHtml).toHaveBeenCalledWith(
      '# Plan',
      'dark',
      'zh',
      '/docs/R&D.md',
      true,
      'nord',
      {},
    );
    expect(backend.text('/out/plan.html')).toBe('<page># Plan</page>');
    expect(toasts.toasts).toEqual([{ message: '导出成功', kind: 'success' }]);
  });

  it.each([
    ['HTML', exportHtml],
    ['PDF', exportPdf],
  ])('get the %s export’s diagrams ready while the save dialog is still open', async (_, run) => {
    resetSettingsForTests({ appearance: { colorTheme: 'dark', markdownTheme: 'nord' } });
    const prepareDiagrams = vi.fn<NonNullable<ExportPipeline['prepareDiagrams']>>();
    registerExportPipeline(async () => ({ ...pipeline, prepareDiagrams }));
    store().openTab('/docs/chart.md', '```mermaid\ngraph TD; A --> B\n```\n');
    const gate = backend.gate('plugin:dialog|save');
    backend.saveAnswers.push(null);
    const running = run();
    await gate.reached;
    await vi.waitFor(() =>
      expect(prepareDiagrams).toHaveBeenCalledWith(
        '```mermaid\ngraph TD; A --> B\n```\n',
        'dark',
        'nord',
      ),
    );
    gate.release();
    await running;
    expect(markdownToHtml).not.toHaveBeenCalled();
  });

  it('print to PDF under the suggested name, an untitled document as document.pdf', async () => {
    store().updateContent(store().activeId, 'Untitled text');
    backend.saveAnswers.push('/out/document.pdf');
    await exportPdf();
    expect(dialogs()).toEqual([
      {
        options: {
          title: 'Export PDF',
          defaultPath: 'document.pdf',
          filters: [{ name: 'PDF', extensions: ['pdf'] }],
        },
      },
    ]);
    expect(backend.calls('export_pdf')).toEqual([
      {
        path: '/out/document.pdf',
        html: '<page>Untitled text</page>',
        onProgress: expect.anything(),
      },
    ]);
    expect(markdownToHtml.mock.calls[0][3]).toBeNull();
    expect(toasts.toasts).toEqual([{ message: 'Export successful', kind: 'success' }]);
  });

  it('show how far a long PDF export has come, at most once per interval', async () => {
    vi.useFakeTimers({ toFake: ['performance'] });
    try {
      backend.saveAnswers.push('/out/long.pdf');
      const gate = backend.gate('export_pdf');
      const running = exportPdf();
      await gate.reached;
      const { onProgress } = backend.calls('export_pdf')[0] as {
        onProgress: { onmessage: (progress: { written: number }) => void };
      };
      onProgress.onmessage({ written: 0 });
      onProgress.onmessage({ written: 1024 });
      vi.advanceTimersByTime(1500);
      onProgress.onmessage({ written: 3 * 1048576 + 200_000 });
      gate.release();
      await running;
    } finally {
      vi.useRealTimers();
    }
    expect(toasts.toasts).toEqual([
      { message: 'Preparing the PDF…', kind: 'info' },
      { message: 'Printing the PDF… 3.2 MB written', kind: 'info' },
      { message: 'Export successful', kind: 'success' },
    ]);
  });

  it('export the document being opened into an empty window once its text has arrived', async () => {
    backend.put('/docs/hello.md', 'hello 0\n');
    const read = backend.gate('read_text_file');
    const opening = loadFile('/docs/hello.md');
    await read.reached;
    backend.saveAnswers.push('/out/hello.html');
    const exporting = exportHtml();
    read.release();
    await Promise.all([opening, exporting]);
    expect(backend.text('/out/hello.html')).toBe('<page>hello 0\n</page>');
  });

  it('export an edit the editor still holds back', async () => {
    const id = store().openTab('/docs/a.md', 'on disk');
    setDocumentAppHost({ flushEditorChanges: () => store().updateContent(id, 'typed just now') });
    backend.saveAnswers.push('/out/a.html');
    await exportHtml();
    expect(backend.text('/out/a.html')).toBe('<page>typed just now</page>');
  });

  it.each([
    ['HTML', exportHtml],
    ['PDF', exportPdf],
  ])('%s: do nothing when the dialog is cancelled or no document is open', async (_, command) => {
    backend.saveAnswers.push(null);
    await command();
    useDocumentStore.setState({ tabs: [], activeId: '' });
    await command();
    expect(dialogs()).toHaveLength(1);
    expect(markdownToHtml).not.toHaveBeenCalled();
    expect(backend.calls('open_export_file')).toEqual([]);
    expect(toasts.toasts).toEqual([]);
  });

  it.each([
    ['an unwritable folder', 'open_export_file', exportHtml, 'Permission denied (os error 13)'],
    ['a full disk', 'append_export_file', exportHtml, 'No space left on device (os error 28)'],
    ['a failed rename', 'finish_export_file', exportHtml, 'Is a directory (os error 21)'],
    ['a PDF time-out', 'export_pdf', exportPdf, 'PDF export timed out'],
  ])('show the back end’s text for %s', async (_, command, run, error) => {
    backend.saveAnswers.push('/out/x');
    backend.failNext(command, error);
    await run();
    expect(toasts.toasts).toEqual([{ message: error, kind: 'error' }]);
    expect(backend.exists('/out/x')).toBe(false);
    // A page begun is thrown away (the back end removes a failed one itself).
    const finished = backend.calls('finish_export_file') as { keep: boolean }[];
    if (command === 'append_export_file') expect(finished).toEqual([{ file: '1', keep: false }]);
    expect(hasPendingWriteTo('/out/x')).toBe(false);
  });

  it('show a failed conversion as an error toast and leave the old file as it was', async () => {
    backend.put('/out/x.html', 'old page');
    markdownToHtml.mockRejectedValueOnce(new Error('Mermaid could not be loaded'));
    backend.saveAnswers.push('/out/x.html');
    await exportHtml();
    expect(toasts.toasts).toEqual([{ message: 'Mermaid could not be loaded', kind: 'error' }]);
    expect(backend.calls('finish_export_file')).toEqual([{ file: '1', keep: false }]);
    expect(backend.text('/out/x.html')).toBe('old page');
  });

  it('replace the old page only once the new one is complete, a pending write meanwhile', async () => {
    backend.put('/out/a.html', 'old page');
    store().openTab('/docs/a.md', 'new text');
    backend.saveAnswers.push('/out/a.html');
    const gate = backend.gate('finish_export_file');
    const running = exportHtml();
    await gate.reached;
    expect(backend.text('/out/a.html')).toBe('old page');
    expect(hasPendingWriteTo('/out/a.html')).toBe(true);
    gate.release();
    await running;
    expect(backend.text('/out/a.html')).toBe('<page>new text</page>');
    expect(hasPendingWriteTo('/out/a.html')).toBe(false);
    expect(toasts.toasts).toEqual([{ message: 'Export successful', kind: 'success' }]);
  });
  it.each([
    ['en', 'HTML export is not available yet', 'PDF export is not available yet'],
    ['zh', 'HTML 导出暂不可用', 'PDF 导出暂不可用'],
  ] as const)(
    'say in %s that export is not available before the module is registered',
    async (locale, html, pdf) => {
      resetSettingsForTests({ locale });
      registerExportPipeline(null);
      await exportHtml();
      await exportPdf();
      expect(dialogs()).toEqual([]);
      expect(toasts.toasts).toEqual([
        { message: html, kind: 'error' },
        { message: pdf, kind: 'error' },
      ]);
    },
  );
});

describe('writePageFile', () => {
  let backend: FakeBackend;
  beforeEach(() => {
    backend = installFakeBackend();
    backend.dir('/out');
  });
  afterEach(() => backend.uninstall());

  it.each([
    ['small texts gathered into one write', ['a', 'b', 'c'], [], 'abc', 1],
    [
      'a write each time the gathered texts reach the length',
      ['x'.repeat(pageWriteLength), 'y', 'z'.repeat(pageWriteLength - 1), 'w'],
      [],
      `${'x'.repeat(pageWriteLength)}y${'z'.repeat(pageWriteLength - 1)}w`,
      3,
    ],
    ['a restart: only what follows it', ['head', 'one'], ['head', 'whole'], 'headwhole', 1],
    ['nothing written: an empty file', [], [], '', 0],
  ])('%s', async (_, before, afterRestart, expected, appends) => {
    await writePageFile('/out/page.html', async (out) => {
      for (const text of before) await out.write(text);
      if (afterRestart.length) {
        await out.restart();
        for (const text of afterRestart) await out.write(text);
      }
    });
    expect(backend.text('/out/page.html')).toBe(expected);
    expect(backend.calls('append_export_file')).toHaveLength(appends);
    const finished = backend.calls('finish_export_file') as { keep: boolean }[];
    expect(finished.at(-1)?.keep).toBe(true);
    expect(finished.slice(0, -1).every((call) => call.keep === false)).toBe(true);
  });
});
