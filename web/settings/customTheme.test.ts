// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { getSetting, resetSettingsForTests } from '../base/settings';
import {
  applyCustomCss,
  customCssChangedEvent,
  removeCustomCss,
  setCustomCssPath,
} from './customTheme';
import { installReplaceSyncForTests } from './testCssParser';

installReplaceSyncForTests();

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

let host: HTMLElement;

beforeEach(() => {
  resetSettingsForTests();
  document.body.innerHTML = '<div class="editor-host"><div class="cm-editor"></div></div>';
  host = document.querySelector('.editor-host')!;
});

const styleElements = () => host.querySelectorAll('#parvex-custom-css');

describe('setCustomCssPath', () => {
  it.each([
    ['/home/u/my.css', '/home/u/my.css'],
    ['', null],
    [null, null],
  ])('storing %j leaves %j and announces the change', (path, stored) => {
    resetSettingsForTests({ appearance: { customCssPath: '/old.css' } });
    const onChange = vi.fn();
    window.addEventListener(customCssChangedEvent, onChange);
    setCustomCssPath(path);
    window.removeEventListener(customCssChangedEvent, onChange);
    expect(getSetting('parvex.customCss')).toBe(stored);
    expect(onChange).toHaveBeenCalledTimes(1);
  });
});

describe('applyCustomCss', () => {
  it('appends the element at once and fills it with the confined stylesheet', async () => {
    resetSettingsForTests({ appearance: { customCssPath: '/u/a.css' } });
    const read = deferred<string>();
    const done = applyCustomCss(host, () => read.promise);
    const style = host.lastElementChild as HTMLStyleElement;
    expect(style.id).toBe('parvex-custom-css');
    expect(style.dataset.path).toBe('/u/a.css');
    expect(style.textContent).toBe('');
    read.resolve(':root { --bg-editor: #000; }');
    await done;
    expect(style.textContent).toContain('.editor-host');
    expect(style.textContent).toContain('--bg-editor');
  });

  it('keeps only the newest stylesheet when an older read finishes last', async () => {
    const reads = new Map<string, ReturnType<typeof deferred<string>>>();
    const reader = (path: string) => {
      const pending = deferred<string>();
      reads.set(path, pending);
      return pending.promise;
    };
    resetSettingsForTests({ appearance: { customCssPath: '/old.css' } });
    const first = applyCustomCss(host, reader);
    setCustomCssPath('/new.css');
    const second = applyCustomCss(host, reader);
    reads.get('/new.css')!.resolve('p { color: blue; }');
    reads.get('/old.css')!.resolve('p { color: red; }');
    await Promise.all([first, second]);
    expect(styleElements()).toHaveLength(1);
    const style = styleElements()[0] as HTMLStyleElement;
    expect(style.dataset.path).toBe('/new.css');
    expect(style.textContent).toContain('blue');
    expect(style.textContent).not.toContain('red');
  });

  it('leaves no element and no message when the file cannot be read', async () => {
    resetSettingsForTests({ appearance: { customCssPath: '/gone.css' } });
    await applyCustomCss(host, () => Promise.reject('file_not_found'));
    expect(styleElements()).toHaveLength(0);
  });

  it('removes the element when the path is cleared', async () => {
    resetSettingsForTests({ appearance: { customCssPath: '/u/a.css' } });
    await applyCustomCss(host, async () => 'p {}');
    setCustomCssPath(null);
    await applyCustomCss(host, async () => 'p {}');
    expect(styleElements()).toHaveLength(0);
  });

  it('does nothing without a host, and removeCustomCss tolerates a missing element', async () => {
    resetSettingsForTests({ appearance: { customCssPath: '/u/a.css' } });
    await expect(applyCustomCss(null, async () => 'p {}')).resolves.toBeUndefined();
    expect(() => removeCustomCss(host)).not.toThrow();
    expect(() => removeCustomCss(undefined)).not.toThrow();
  });
});
