import { afterEach, describe, expect, it, vi } from 'vitest';
import { resetSettingsForTests } from '../base/settings';
import { toastEventName } from '../base/toast';
import { exportHtml, exportPdf, pdfFileName } from './exportCommands';

describe('pdfFileName', () => {
  it.each([
    [null, 'document.pdf'],
    ['/d/notes.md', 'notes.pdf'],
    ['/d/Notes.MARKDOWN', 'Notes.pdf'],
    ['C:\\d\\plan.txt', 'plan.pdf'],
    ['/d/archive.tar', 'archive.tar.pdf'],
    ['/d/a.md.md', 'a.md.pdf'],
  ])('%s gives %s', (path, expected) => {
    expect(pdfFileName(path)).toBe(expected);
  });
});

describe('the export entries before the export module is registered', () => {
  const seen: { message: string; kind: string }[] = [];
  const onToast = (event: Event) => seen.push((event as CustomEvent).detail);
  afterEach(() => window.removeEventListener(toastEventName, onToast));

  it.each([
    ['en', 'HTML export is not available yet', 'PDF export is not available yet'],
    ['zh', 'HTML 导出暂不可用', 'PDF 导出暂不可用'],
  ] as const)(
    'say plainly in %s that export is not available, without asking for a path',
    async (locale, html, pdf) => {
      resetSettingsForTests({ locale });
      seen.length = 0;
      window.addEventListener(toastEventName, onToast);
      const invoke = vi.fn();
      window.__VORLANE__ = { invoke } as never;
      await exportHtml();
      await exportPdf();
      expect(invoke).not.toHaveBeenCalled();
      expect(seen).toEqual([
        { message: html, kind: 'error' },
        { message: pdf, kind: 'error' },
      ]);
      delete window.__VORLANE__;
    },
  );
});
