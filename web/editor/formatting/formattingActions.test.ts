// @vitest-environment jsdom
import { EditorSelection, EditorState } from '@codemirror/state';
import { EditorView } from '@codemirror/view';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { resetSettingsForTests } from '../../base/settings';
import { installFakeBridge, type FakeBridge } from '../../platform/testing/fakeBridge';
import { runEditorAction, stubLayoutForEditorTests } from '../testSupport';
import { setEditorHost, type EditorHost } from '../host';
import { formattingKeys } from './keymap';
import { formattingContentEvents, armPlainPaste } from './pasteAndDrop';
import { setPastedImageStore } from './pastedImage';
import { markedState, markedText } from './formattingTestSupport';
import { wrapSelectionWith } from './typing';

stubLayoutForEditorTests();

// jsdom's blobs cannot give their bytes as an ArrayBuffer; WebKit's can.
if (typeof Blob.prototype.arrayBuffer !== 'function') {
  Blob.prototype.arrayBuffer = function (this: Blob) {
    return new Promise<ArrayBuffer>((resolve, reject) => {
      const reader = new FileReader();
      reader.onload = () => resolve(reader.result as ArrayBuffer);
      reader.onerror = () => reject(reader.error);
      reader.readAsArrayBuffer(this);
    });
  };
}

const pngBytes = [0x89, 0x50, 0x4e, 0x47, 1, 2, 3];
const pending: { relPath: string; bytes: number[]; mime: string; owner: string }[] = [];
const messages: string[] = [];
let host: EditorHost;
let bridge: FakeBridge;
let clipboard: { text: string; image: { mimeType: string; base64: string } | null };
let view: EditorView;

function open(marked: string): EditorView {
  view?.destroy();
  const state = markedState(marked);
  view = new EditorView({
    state: EditorState.create({
      doc: state.doc,
      selection: state.selection,
      extensions: [
        formattingContentEvents({ filePath: null, readOnly: false, documentId: 'tab-1' }),
      ],
    }),
    parent: document.body,
  });
  return view;
}

const text = () => markedText(view.state);

beforeEach(() => {
  resetSettingsForTests({ locale: 'en' });
  pending.length = 0;
  messages.length = 0;
  clipboard = { text: '', image: null };
  bridge = installFakeBridge((command) => {
    if (command === 'plugin:clipboard-manager|read_text') return clipboard.text;
    if (command === 'plugin:clipboard-manager|read_image') return clipboard.image;
    return null;
  });
  host = {
    pickLink: vi.fn(async () => undefined),
    pickImage: vi.fn(async () => undefined),
    showMessage: (message: string) => messages.push(message),
    showError: (error: unknown) => messages.push(`error: ${String(error)}`),
  } as unknown as EditorHost;
  setEditorHost(host);
  setPastedImageStore({
    assetsDirName: '.vorlane-assets',
    addPendingImage: (relPath, bytes, mime, owner) =>
      pending.push({ relPath, bytes: Array.from(bytes), mime, owner }),
  });
});

afterEach(() => {
  view?.destroy();
  setEditorHost(null);
  setPastedImageStore(null);
  bridge.uninstall();
});

describe('formatting actions', () => {
  it.each([
    ['bold twice', 'a «word» b', ['bold', 'bold'], 'a «word» b'],
    ['bold with nothing selected', 'a |b', ['bold'], 'a **|**b'],
    ['strikethrough', '«x»', ['strikethrough'], '~~«x»~~'],
    ['inline code', '«x»', ['inlineCode'], '`«x»`'],
    ['highlight', '«x»', ['highlight'], '==«x»=='],
    [
      'underline, superscript, subscript',
      '«x»',
      ['underline', 'superscript', 'subscript'],
      '<u><sup><sub>«x»</sub></sup></u>',
    ],
    ['ordered list on and off', '«a\n\nb»', ['orderedList'], '1. «a\n\n2. b»'],
    ['heading then paragraph', 'ti|tle', ['heading3', 'paragraph'], 'ti|tle'],
    ['task list', 'do |it', ['taskList'], '- [ ] do |it'],
    ['quote', 'say |it', ['blockquote'], '> say |it'],
    [
      'bullet list on tasks removes the task markers',
      '«- [ ] a\n- [x] b»',
      ['bulletList'],
      '«a\nb»',
    ],
    ['a rule after a line', 'te|xt', ['hr'], 'text\n\n---|'],
    ['a code block with the cursor inside', 'te|xt', ['codeBlock'], 'text\n\n```\n|\n```'],
    ['a code block on an empty line', '|', ['codeBlock'], '```\n|\n```'],
    ['a formula block', 'x|', ['mathBlock'], 'x\n\n$$\n|\n$$'],
    ['a diagram', '|', ['mermaid'], '```mermaid\ngraph TD\n  A --> B|\n```'],
    [
      'a table of contents',
      '# One\n## Two|',
      ['toc'],
      '# One\n## Two\n\n- [One](#one)\n  - [Two](#two)|',
    ],
  ])('%s', (_name, before, actions, after) => {
    open(before);
    for (const action of actions) expect(runEditorAction(view, action)).toBe(true);
    if (_name === 'ordered list on and off') {
      expect(text()).toBe(after);
      runEditorAction(view, 'orderedList');
      expect(text()).toBe('«a\n\nb»');
      return;
    }
    expect(text()).toBe(after);
  });

  it('says so when there are no headings for a table of contents', () => {
    open('plain|');
    runEditorAction(view, 'toc');
    expect(text()).toBe('plain|');
    expect(messages).toEqual(['This document has no headings for a table of contents']);
  });

  it('answers false for names it does not know', () => {
    open('|');
    expect(runEditorAction(view, 'noSuchAction')).toBe(false);
  });

  it('every formatting key names an action that exists', () => {
    open('|');
    const known = formattingKeys.map(({ action }) => action).filter((a) => !a.startsWith('table'));
    for (const action of known) {
      if (['undo', 'redo', 'find', 'findReplace', 'link', 'image', 'pastePlain'].includes(action)) {
        continue;
      }
      expect(runEditorAction(view, action), action).toBe(true);
    }
  });

  it.each([
    [
      'a link with the selection as text',
      '«site»',
      { text: 'site', url: ' https://x.org ' },
      'link',
      '[site](https://x.org)|',
    ],
    [
      'a blank link text falls back to the URL',
      '|',
      { text: ' ', url: 'https://x.org' },
      'link',
      '[https://x.org](https://x.org)|',
    ],
    ['a link whose URL has a blank', '|', { text: 't', url: 'a b.md' }, 'link', '[t](<a b.md>)|'],
    ['an image', '«logo»', { alt: 'logo', path: 'logo.png' }, 'image', '![logo](logo.png)|'],
    [
      'an image path with parentheses',
      '|',
      { alt: '', path: 'a(1.png' },
      'image',
      '![](<a(1.png>)|',
    ],
  ])('inserts %s', async (_name, before, choice, action, after) => {
    open(before);
    vi.mocked(action === 'link' ? host.pickLink : host.pickImage).mockResolvedValue(
      choice as never,
    );
    runEditorAction(view, action);
    await vi.waitFor(() => expect(text()).toBe(after));
  });

  it.each([
    ['cancelled link', 'link', undefined],
    ['link with a blank URL', 'link', { text: 'x', url: '  ' }],
    ['cancelled image', 'image', undefined],
    ['image with a blank path', 'image', { alt: 'x', path: '' }],
  ])('leaves the text alone for a %s', async (_name, action, choice) => {
    open('a «b» c');
    const ask = action === 'link' ? host.pickLink : host.pickImage;
    vi.mocked(ask).mockResolvedValue(choice as never);
    runEditorAction(view, action);
    await vi.waitFor(() =>
      expect(ask).toHaveBeenCalledWith('b', ...(action === 'image' ? [''] : [])),
    );
    await Promise.resolve();
    expect(text()).toBe('a «b» c');
  });

  it('pastes the clipboard text through the shell for paste and plain paste', async () => {
    clipboard.text = 'from <b>shell</b>';
    open('a «b» c');
    expect(runEditorAction(view, 'pastePlain')).toBe(true);
    await vi.waitFor(() => expect(text()).toBe('a from <b>shell</b>| c'));
  });
});

describe('symmetric pairing', () => {
  it.each([
    ['*', 'a «word» b', 'a *«word»* b'],
    ['"', '«x»', '"«x»"'],
    ['=', '«x»', '=«x»='],
  ])('%s around a selection', (char, before, after) => {
    open(before);
    expect(wrapSelectionWith(view, char)).toBe(true);
    expect(text()).toBe(after);
  });

  it('types as usual without a selection or for other characters', () => {
    open('a |b');
    expect(wrapSelectionWith(view, '*')).toBe(false);
    view.dispatch({ selection: EditorSelection.range(0, 1) });
    expect(wrapSelectionWith(view, 'x')).toBe(false);
  });
});

interface FakeClipboard {
  html?: string;
  plain?: string;
  image?: { type: string; bytes: number[] };
}

function paste(data: FakeClipboard, target = view): Event {
  const event = new Event('paste', { bubbles: true, cancelable: true });
  const items = data.image
    ? [
        {
          kind: 'file',
          type: data.image.type,
          getAsFile: () =>
            new File([new Uint8Array(data.image!.bytes)], 'x', { type: data.image!.type }),
        },
      ]
    : [];
  Object.defineProperty(event, 'clipboardData', {
    value: {
      getData: (type: string) =>
        type === 'text/html' ? (data.html ?? '') : type === 'text/plain' ? (data.plain ?? '') : '',
      items,
    },
  });
  target.contentDOM.dispatchEvent(event);
  return event;
}

describe('paste', () => {
  it('turns HTML into Markdown when it says more than its plain text', () => {
    open('|');
    const event = paste({ html: '<h1>T</h1><ul><li><a href="u">l</a></li></ul>', plain: 'T l' });
    expect(event.defaultPrevented).toBe(true);
    expect(text()).toBe('# T\n\n- [l](u)|');
  });

  it.each([
    ['HTML showing the same text', { html: '<p>same  text</p>', plain: 'same text' }],
    ['HTML of one character', { html: '<p><b></b>x</p>', plain: 'y' }],
    [
      'an image that also carries text',
      { plain: 'alt text', image: { type: 'image/png', bytes: pngBytes } },
    ],
  ])('leaves %s to the ordinary paste', async (_name, data) => {
    open('|');
    paste(data);
    expect(text()).toBe(`${data.plain}|`);
    await Promise.resolve();
    expect(pending).toEqual([]);
  });

  it('keeps a paste plain right after Ctrl+Shift+V, once', () => {
    open('|');
    armPlainPaste(view);
    paste({ html: '<b>bold</b> text', plain: 'other' });
    expect(text()).toBe('other|');
    paste({ html: '<b>bold</b> text', plain: 'other' });
    expect(text()).toBe('other**bold** text|');
  });

  it('keeps plain only the paste of the editor that had Ctrl+Shift+V', () => {
    open('|');
    const other = new EditorView({
      state: EditorState.create({
        extensions: [
          formattingContentEvents({ filePath: null, readOnly: false, documentId: 'tab-2' }),
        ],
      }),
      parent: document.body,
    });
    try {
      other.contentDOM.dispatchEvent(
        new KeyboardEvent('keydown', { key: 'V', ctrlKey: true, shiftKey: true, bubbles: true }),
      );
      paste({ html: '<b>bold</b> text', plain: 'other' });
      expect(text(), 'the editor without the key').toBe('**bold** text|');
      paste({ html: '<b>bold</b> text', plain: 'other' }, other);
      expect(other.state.doc.toString(), 'the editor with the key').toBe('other');
    } finally {
      other.destroy();
    }
  });

  it('stores a pasted image item as a pending image of the document', async () => {
    open('text|');
    paste({ image: { type: 'image/jpeg', bytes: pngBytes } });
    await vi.waitFor(() => expect(pending).toHaveLength(1));
    const [image] = pending;
    expect(image).toMatchObject({ bytes: pngBytes, mime: 'image/jpeg', owner: 'tab-1' });
    expect(image.relPath).toMatch(/^\.vorlane-assets\/image-[0-9a-f-]{36}\.jpeg$/);
    expect(text()).toBe(`text\n![](${image.relPath})\n|`);
    expect(messages).toEqual([
      'Image inserted; it will be written to the Vorlane asset directory when you save',
    ]);
  });

  it('asks the shell for an image when the paste has no text', async () => {
    clipboard.image = { mimeType: 'image/png', base64: btoa(String.fromCharCode(...pngBytes)) };
    open('|');
    paste({ html: '<img src="x.png">' });
    await vi.waitFor(() => expect(pending).toHaveLength(1));
    expect(pending[0]).toMatchObject({ bytes: pngBytes, mime: 'image/png' });
    expect(text()).toBe(`![](${pending[0].relPath})\n|`);
  });

  it.each([
    ['no image', null, '<p>only <i>html</i></p>', 'only *html*|', ''],
    ['an empty clipboard', null, '', '|', ''],
    ['white space only', null, '', '  \t|', '  \t'],
    ['a failed read', 'fail', '<p>only <i>html</i></p>', 'only *html*|', ''],
  ])(
    'falls back to the HTML or text with %s from the shell',
    async (_name, image, html, after, plain) => {
      if (image === 'fail') {
        bridge.invoke.mockImplementation(async () => {
          throw 'no clipboard';
        });
      }
      open('|');
      paste({ html, plain });
      await vi.waitFor(() =>
        expect(bridge.invoke).toHaveBeenCalledWith('plugin:clipboard-manager|read_image', {}),
      );
      await vi.waitFor(() => expect(text()).toBe(after));
      expect(pending).toEqual([]);
    },
  );
});

describe('drop', () => {
  function drop(file: File): Event {
    const event = new Event('drop', { bubbles: true, cancelable: true });
    Object.defineProperty(event, 'dataTransfer', { value: { files: [file] } });
    view.contentDOM.dispatchEvent(event);
    return event;
  }

  it('inserts a dropped image at the cursor, keeping its extension as written', async () => {
    open('a|');
    expect(
      drop(new File([new Uint8Array(pngBytes)], 'photo.JPG', { type: '' })).defaultPrevented,
    ).toBe(true);
    await vi.waitFor(() => expect(pending).toHaveLength(1));
    expect(pending[0].relPath).toMatch(/\.JPG$/);
    expect(pending[0].mime).toBe('image/png');
  });

  it.each([
    ['a Markdown file', 'notes.md', 'text/markdown'],
    ['another file', 'data.bin', 'application/octet-stream'],
  ])('leaves %s to others', async (_name, name, type) => {
    open('|');
    drop(new File(['x'], name, { type }));
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(pending).toEqual([]);
  });
});
