// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { resetSettingsForTests } from './settings';
import { registerShellFeatures, shellFeatures } from './shellFeatures';
import { toastEventName, type ToastDetail } from './toast';

let toasts: ToastDetail[];
const onToast = (event: Event) => toasts.push((event as CustomEvent<ToastDetail>).detail);

beforeEach(() => {
  toasts = [];
  window.addEventListener(toastEventName, onToast);
});
afterEach(() => {
  window.removeEventListener(toastEventName, onToast);
  registerShellFeatures(null);
});

describe('feature openers before their module registers', () => {
  it.each([
    ['en', 'Settings is not available yet', 'The workspace is not available yet'],
    ['zh', '设置功能暂不可用', '工作区暂不可用'],
  ] as const)('say so in the interface language (%s)', (locale, settings, workspace) => {
    resetSettingsForTests({ locale });
    shellFeatures.openSettings('general');
    shellFeatures.openFolder();
    expect(toasts).toEqual([
      { message: settings, kind: 'error' },
      { message: workspace, kind: 'error' },
    ]);
  });

  it('reach a registered opener with its arguments, and only that one', () => {
    resetSettingsForTests({ locale: 'en' });
    const openFind = vi.fn();
    registerShellFeatures({ openFind });
    shellFeatures.openFind(true, 'needle');
    shellFeatures.openQuickOpen();
    expect(openFind).toHaveBeenCalledWith(true, 'needle');
    expect(toasts).toEqual([{ message: 'Quick open is not available yet', kind: 'error' }]);
  });
});
