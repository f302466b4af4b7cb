// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { installFakeBridge, type FakeBridge } from '../../platform/testing';
import { setLocale } from '../../base/messages';
import { toastEventName, type ToastDetail } from '../../base';
import { interruptedSavesMessage, onInterruptedSaves } from './restoredSaves';

let bridge: FakeBridge;
let toasts: ToastDetail[];
const recordToast = (event: Event) => toasts.push((event as CustomEvent<ToastDetail>).detail);

beforeEach(() => {
  bridge = installFakeBridge();
  toasts = [];
  window.addEventListener(toastEventName, recordToast);
  setLocale('en');
});
afterEach(() => {
  window.removeEventListener(toastEventName, recordToast);
  bridge.uninstall();
});

describe('interrupted saves', () => {
  it.each([
    ['nothing', [], null],
    [
      'one restored document',
      [{ path: '/notes/plan.md', restored: true, journal: null, previousVersion: null }],
      'A save was interrupted; the previous version of plan.md was restored',
    ],
    [
      'two restored documents in one sentence',
      [
        { path: '/a/one.md', restored: true, journal: null, previousVersion: null },
        { path: '/b/two.md', restored: true, journal: null, previousVersion: null },
      ],
      'A save was interrupted; the previous version of one.md, two.md was restored',
    ],
    [
      'a kept journal, named with where it is',
      [
        {
          path: '/gone/old.md',
          restored: false,
          journal: '/s/save-journal/j.journal',
          previousVersion: null,
        },
      ],
      'A save of old.md was interrupted and could not be undone; its previous version is kept in /s/save-journal/j.journal',
    ],
    [
      'a document changed since, with where its previous version is',
      [
        {
          path: '/notes/plan.md',
          restored: false,
          journal: null,
          previousVersion: '/s/save-journal/plan.before-interrupted-save-20261215-183000.md',
        },
      ],
      'A save of plan.md was interrupted, and the file has changed since, so it was left as it is; the version from before that save is kept in /s/save-journal/plan.before-interrupted-save-20261215-183000.md',
    ],
    [
      'a journal that does not read is named by its own file',
      [{ path: '', restored: false, journal: '/s/save-journal/j.journal', previousVersion: null }],
      'A save of j.journal was interrupted and could not be undone; its previous version is kept in /s/save-journal/j.journal',
    ],
  ])('%s', (_label, saves, expected) => {
    expect(interruptedSavesMessage(saves)).toBe(expected);
  });

  it('are shown as one toast when the back end reports them, an error when a journal was kept', async () => {
    await onInterruptedSaves();
    expect(bridge.listen).toHaveBeenCalledWith('save-interrupted', expect.any(Function));
    bridge.emit('save-interrupted', [
      { path: '/d/a.md', restored: true, journal: null, previousVersion: null },
    ]);
    bridge.emit('save-interrupted', [
      { path: '/d/a.md', restored: true, journal: null, previousVersion: null },
      { path: '/d/b.md', restored: false, journal: '/t/j.journal', previousVersion: null },
    ]);
    bridge.emit('save-interrupted', [{ path: 1 }, 'junk']);
    bridge.emit('save-interrupted', null);
    expect(toasts).toEqual([
      {
        message: 'A save was interrupted; the previous version of a.md was restored',
        kind: 'info',
      },
      {
        message:
          'A save was interrupted; the previous version of a.md was restored. ' +
          'A save of b.md was interrupted and could not be undone; its previous version is kept in /t/j.journal',
        kind: 'error',
      },
    ]);
  });

  it('speak the interface language', () => {
    setLocale('zh');
    expect(
      interruptedSavesMessage([
        { path: '/d/a.md', restored: true, journal: null, previousVersion: null },
      ]),
    ).toBe('保存被中断；已恢复 a.md 的上一个版本');
  });
});
