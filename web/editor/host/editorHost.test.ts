// @vitest-environment jsdom
import { EditorState } from '@codemirror/state';
import { EditorView } from '@codemirror/view';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { resetSettingsForTests } from '../../base/settings';
import {
  confirmAction,
  followLink,
  openTablePicker,
  pickImage,
  pickLink,
  registerTablePicker,
  setConfirmHandler,
  setEditorHost,
  type EditorHost,
} from './editorHost';
import { resolveDocumentLink } from './resolveDocumentLink';
import { stubLayoutForEditorTests } from '../testSupport';

stubLayoutForEditorTests();

describe('resolveDocumentLink', () => {
  it.each([
    ['a relative link from a drive path', 'C:\\docs\\a.md', 'notes/b.md', 'C:\\docs\\notes\\b.md'],
    [
      'climbing three folders stops at the drive root',
      'C:\\docs\\a.md',
      '../../../b.md',
      'C:\\b.md',
    ],
    ['a drive path with forward slashes', 'C:/docs/a.md', 'b.markdown', 'C:/docs/b.markdown'],
    ['a percent-encoded link', '/home/u/a.md', 'my%20notes/b.md', '/home/u/my notes/b.md'],
    ['dot parts and empty parts', '/home/u/a.md', './x//y/../b.TXT', '/home/u/x/b.TXT'],
    ['a POSIX link never leaves the root', '/a.md', '../../b.md', '/b.md'],
    [
      'a network share keeps its root',
      '\\\\srv\\share\\d\\a.md',
      '..\\..\\b.md',
      '\\\\srv\\share\\b.md',
    ],
    [
      'a backslash in a POSIX link is part of the name',
      '/home/u/a.md',
      'x\\b.md',
      '/home/u/x\\b.md',
    ],
    [
      'a backslash link from a Windows document separates',
      'C:\\d\\a.md',
      'x\\b.md',
      'C:\\d\\x\\b.md',
    ],
  ])('resolves %s', (_name, documentPath, link, expected) => {
    expect(resolveDocumentLink(documentPath, link)).toBe(expected);
  });

  it.each([
    ['a link to an image', 'C:\\docs\\a.md', 'b.png'],
    ['an absolute link', 'C:\\docs\\a.md', '/b.md'],
    ['a drive-relative link', 'C:\\docs\\a.md', 'c:b.md'],
    ['a control character', '/home/a.md', 'b%0A.md'],
    ['a link that does not decode', '/home/a.md', '%E0%A4%A.md'],
    ['a relative document path', 'docs/a.md', 'b.md'],
  ])('refuses %s', (_name, documentPath, link) => {
    expect(resolveDocumentLink(documentPath, link)).toBeUndefined();
  });
});

function fakeHost(overrides: Partial<EditorHost> = {}): EditorHost & { calls: unknown[][] } {
  const calls: unknown[][] = [];
  return {
    calls,
    pickLink: async () => undefined,
    pickImage: async () => undefined,
    requestSearch: (replace) => calls.push(['search', replace]),
    openDocumentLink: (path, anchor) => calls.push(['open', path, anchor]),
    // The outline's rules are the window's; a stand-in knows one heading.
    findHeadingLine: (_text, anchor) =>
      decodeURIComponent(anchor) === '安装 指南' ? 3 : undefined,
    showError: (error) => calls.push(['error', error]),
    showMessage: (message) => calls.push(['message', message]),
    ...overrides,
  };
}

describe('host fallbacks', () => {
  afterEach(() => {
    setEditorHost(null);
    setConfirmHandler(null);
    registerTablePicker(null);
    vi.restoreAllMocks();
  });

  it('uses browser prompts for a link without a host', async () => {
    const prompt = vi
      .spyOn(window, 'prompt')
      .mockReturnValueOnce('https://x.example')
      .mockReturnValueOnce('');
    expect(await pickLink()).toEqual({ text: 'https://x.example', url: 'https://x.example' });
    expect(prompt).toHaveBeenNthCalledWith(1, 'URL', 'https://');
    prompt.mockReset().mockReturnValueOnce('https://y.example');
    expect(await pickLink('given')).toEqual({ text: 'given', url: 'https://y.example' });
    expect(prompt).toHaveBeenCalledTimes(1);
    prompt.mockReset().mockReturnValueOnce(null);
    expect(await pickLink()).toBeUndefined();
  });

  it('uses a browser prompt for an image path and keeps the default alt text', async () => {
    vi.spyOn(window, 'prompt').mockReturnValueOnce('a.png');
    expect(await pickImage('alt', 'old.png')).toEqual({ alt: 'alt', path: 'a.png' });
    expect(window.prompt).toHaveBeenCalledWith('Image path', 'old.png');
  });

  it('confirms through the registered handler, else the browser box', async () => {
    vi.spyOn(window, 'confirm').mockReturnValue(false);
    expect(await confirmAction('sure?')).toBe(false);
    setConfirmHandler(async () => true);
    expect(await confirmAction('sure?')).toBe(true);
  });

  it('answers false for the table picker until one is registered', () => {
    expect(openTablePicker()).toBe(false);
    const opener = vi.fn();
    registerTablePicker(opener);
    expect(openTablePicker()).toBe(true);
    expect(opener).toHaveBeenCalledOnce();
  });

  it('asks the registered host for links and images', async () => {
    setEditorHost(fakeHost({ pickLink: async (text) => ({ text, url: 'u' }) }));
    expect(await pickLink('t')).toEqual({ text: 't', url: 'u' });
  });
});

describe('followLink', () => {
  let host: ReturnType<typeof fakeHost>;
  let opened: string[];
  let failOpen: boolean;

  beforeEach(() => {
    resetSettingsForTests({ locale: 'en' });
    host = fakeHost();
    setEditorHost(host);
    opened = [];
    failOpen = false;
    window.__VORLANE__ = {
      platform: 'linux',
      invoke: (async (command: string, args?: Record<string, unknown>) => {
        if (command !== 'plugin:opener|open_url') throw new Error('unexpected');
        if (failOpen) throw 'refused';
        opened.push(String(args?.url));
        return null;
      }) as never,
      listen: (async () => () => {}) as never,
      Channel: class {} as never,
      convertFileSrc: (p: string) => p,
    };
  });

  afterEach(() => {
    setEditorHost(null);
    delete window.__VORLANE__;
  });

  const views: EditorView[] = [];
  afterEach(() => views.splice(0).forEach((v) => v.destroy()));
  const view = (doc: string) => {
    const v = new EditorView({ state: EditorState.create({ doc }), parent: document.body });
    views.push(v);
    return v;
  };

  it('hands web, mail and phone links to the opener, in any case', async () => {
    const v = view('');
    await followLink(v, 'HTTPS://a.example', '/d/a.md');
    await followLink(v, 'tel:123', null);
    expect(opened).toEqual(['HTTPS://a.example', 'tel:123']);
  });

  it('reports a link the opener refuses', async () => {
    failOpen = true;
    await followLink(view(''), 'https://a.example', null);
    expect(host.calls).toEqual([['error', 'Cannot open link: https://a.example']]);
  });

  it('opens a local document at its anchor', async () => {
    await followLink(view(''), 'notes/b.md#setup', '/d/a.md');
    expect(host.calls).toEqual([['open', '/d/notes/b.md', 'setup']]);
  });

  it('refuses local links from a document without a path', async () => {
    await followLink(view(''), 'b.md', null);
    expect(host.calls[0][0]).toBe('error');
    expect(String(host.calls[0][1])).toContain('Cannot open local link: b.md.');
  });

  it('moves the caret to the heading of an in-document anchor', async () => {
    const v = view('intro\n\n## 安装 指南\ntext');
    await followLink(v, '#' + encodeURIComponent('安装 指南'), null);
    expect(v.state.selection.main.head).toBe(7);
    await followLink(v, '#missing', null);
    expect(v.state.selection.main.head).toBe(7);
  });
});
