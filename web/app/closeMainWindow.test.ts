import { describe, expect, it, vi } from 'vitest';
import { createDefaultTab, type DocumentTab } from '../workspace';
import {
  closeMainWindow,
  isAppClosing,
  type CloseServices,
  type SaveAnswer,
} from './closeMainWindow';

function tab(path: string | null, content: string, dirty: boolean): DocumentTab {
  return { ...createDefaultTab('source'), path, content, dirty, welcomeDismissed: true };
}

function stage(tabs: DocumentTab[], over: Partial<CloseServices> = {}) {
  const list = { tabs };
  const log: string[] = [];
  const backup = { flush: vi.fn(async () => void log.push('flush')), stop: vi.fn() };
  const services: CloseServices = {
    isClosingTabs: () => false,
    flushEditorChanges: () => void log.push('edits'),
    flushSettings: async () => void log.push('settings'),
    cancelDraftQuestion: () => void log.push('draft'),
    startupDone: async () => void log.push('startup'),
    tabs: () => list.tabs,
    activateTab: (id) => void log.push(`activate ${id}`),
    saveTab: vi.fn(async (id: string) => {
      log.push(`save ${id}`);
      list.tabs = list.tabs.map((t) => (t.id === id ? { ...t, dirty: false } : t));
      return `/saved/${id}`;
    }),
    askSaveChanges: vi.fn(async (): Promise<SaveAnswer> => 'discard'),
    askReloadChangedFile: vi.fn(async () => false),
    closeTab: (id) => {
      log.push(`close ${id}`);
      list.tabs = list.tabs.filter((t) => t.id !== id);
    },
    restoreLastFile: () => true,
    backup: () => backup,
    backupUnavailableText: () => 'no backup',
    destroyWindow: async () => void log.push('destroy'),
    showError: vi.fn(),
    ...over,
  };
  return { services, log, list, backup };
}

describe('closeMainWindow', () => {
  it('saves dirty named tabs without asking, flushes the backup, then destroys', async () => {
    const a = tab('/a.md', 'A', true);
    const b = tab('/b.md', 'B', false);
    const s = stage([a, b]);
    await closeMainWindow(s.services);
    expect(s.log).toEqual([
      'edits',
      'settings',
      'draft',
      'startup',
      `save ${a.id}`,
      'flush',
      'destroy',
    ]);
    expect(s.services.askSaveChanges).not.toHaveBeenCalled();
    expect(isAppClosing()).toBe(false);
  });

  it('keeps the window and shows the tab whose save failed', async () => {
    const a = tab('/a.md', 'A', true);
    const s = stage([a], { saveTab: vi.fn(async () => null) });
    await closeMainWindow(s.services);
    expect(s.log).toContain(`activate ${a.id}`);
    expect(s.log).not.toContain('destroy');
  });

  it.each([
    ['reloading the file closes the window', true, true],
    ['keeping the text keeps the window', false, false],
  ])(
    'a file changed on disk after Keep current, behind a discarded untitled tab: %s',
    async (_name, reload, destroyed) => {
      // The untitled tab comes first: its question is answered before the
      // changed file's save is refused, and the flow must go on from there.
      const u = tab(null, 'draft', true);
      const a = { ...tab('/a.md', 'mine', true), externalStatus: 'conflict' as const };
      const s = stage([u, a], {
        saveTab: vi.fn(async (id: string) => {
          s.log.push(`save ${id}`);
          return null;
        }),
        askReloadChangedFile: vi.fn(async (id: string) => {
          s.log.push(`ask reload ${id}`);
          if (reload)
            s.list.tabs = s.list.tabs.map((t) => (t.id === id ? { ...t, dirty: false } : t));
          return reload;
        }),
      });
      await closeMainWindow(s.services);
      expect(s.services.askSaveChanges).toHaveBeenCalledTimes(1);
      expect(s.log).toEqual([
        'edits',
        'settings',
        'draft',
        'startup',
        `activate ${u.id}`,
        `save ${a.id}`,
        `ask reload ${a.id}`,
        ...(destroyed ? [`close ${u.id}`, 'flush', 'destroy'] : []),
      ]);
      expect(isAppClosing()).toBe(false);
    },
  );

  it.each([
    ['Cancel keeps the window', 'cancel', ['draft'], false],
    ['Discard closes the tab first, so its draft is not kept', 'discard', ['close'], true],
    ['Save saves through the dialog and closes', 'save', ['save'], true],
  ] as const)('untitled dirty tab: %s', async (_name, answer, expected, destroyed) => {
    const u = tab(null, 'draft text', true);
    const s = stage([u], { askSaveChanges: vi.fn(async () => answer) });
    await closeMainWindow(s.services);
    expect(s.log).toContain(`activate ${u.id}`);
    for (const word of expected) expect(s.log.some((line) => line.startsWith(word))).toBe(true);
    expect(s.log.includes('destroy')).toBe(destroyed);
    if (answer === 'discard')
      expect(s.log.indexOf(`close ${u.id}`)).toBeLessThan(s.log.indexOf('flush'));
  });

  it('stays open without a message when a discarded tab changed while asking', async () => {
    const u = tab(null, 'draft', true);
    const s = stage([u]);
    s.services.askSaveChanges = vi.fn(async () => {
      return 'discard' as const;
    });
    const original = s.services.tabs;
    let asked = false;
    s.services.tabs = () => {
      const tabs = original();
      if (vi.mocked(s.services.askSaveChanges).mock.calls.length > 0 && !asked) {
        asked = true;
        s.list.tabs = s.list.tabs.map((t) => ({ ...t, content: 'draft, typed on' }));
      }
      return tabs;
    };
    // The first read after the answer still shows the old text; later reads the new one.
    await closeMainWindow(s.services);
    expect(s.log).not.toContain('destroy');
    expect(s.services.showError).not.toHaveBeenCalled();
  });

  it('refuses to close with restore on and no backup running', async () => {
    const s = stage([tab('/a.md', 'A', false)], { backup: () => null });
    await closeMainWindow(s.services);
    expect(s.services.showError).toHaveBeenCalledWith(new Error('no backup'));
    expect(s.log).not.toContain('destroy');
  });

  it('closes without a backup when restore is off', async () => {
    const s = stage([tab('/a.md', 'A', false)], {
      backup: () => null,
      restoreLastFile: () => false,
    });
    await closeMainWindow(s.services);
    expect(s.log).toContain('destroy');
  });

  it('shows a failed backup flush and keeps the window', async () => {
    const failure = new Error('disk full');
    const s = stage([tab('/a.md', 'A', false)], {
      backup: () => ({
        flush: async () => {
          throw failure;
        },
        stop: () => undefined,
      }),
    });
    await closeMainWindow(s.services);
    expect(s.services.showError).toHaveBeenCalledWith(failure);
    expect(s.log).not.toContain('destroy');
  });

  it('ignores a request while it runs or while tabs are being closed', async () => {
    let release!: () => void;
    const s = stage([tab('/a.md', 'A', false)], {
      flushSettings: () => new Promise<void>((resolve) => (release = resolve)),
    });
    const first = closeMainWindow(s.services);
    expect(isAppClosing()).toBe(true);
    await closeMainWindow(s.services);
    release();
    await first;
    expect(s.log.filter((line) => line === 'destroy')).toHaveLength(1);

    const busy = stage([tab('/a.md', 'A', false)], { isClosingTabs: () => true });
    await closeMainWindow(busy.services);
    expect(busy.log).toEqual([]);
  });
});
