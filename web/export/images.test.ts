// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeBridge, type FakeBridge } from '../platform/testing';
import { embedImagesInHtml, findPendingImage } from './images';

describe('findPendingImage', () => {
  const pending = {
    '.vorlane-assets/a b.png': 'data:image/png;base64,AB',
    './.vorlane-assets/dot.png': 'data:image/png;base64,DOT',
    '.vorlane-assets/c.png': 'data:image/png;base64,C',
  };
  it.each([
    ['as written', './.vorlane-assets/dot.png', 'data:image/png;base64,DOT'],
    ['without "./"', './.vorlane-assets/c.png', 'data:image/png;base64,C'],
    ['percent-decoded', '.vorlane-assets/a%20b.png', 'data:image/png;base64,AB'],
    ['"./" and percent-decoded', './.vorlane-assets/a%20b.png', 'data:image/png;base64,AB'],
    ['a broken escape', '.vorlane-assets/a%2.png', undefined],
    ['another file', '.vorlane-assets/d.png', undefined],
    ['an inherited name', 'constructor', undefined],
  ])('%s', (_, source, found) => {
    expect(findPendingImage(source, pending)).toBe(found);
  });
});

describe('embedImagesInHtml', () => {
  let bridge: FakeBridge;
  const files: Record<string, string> = {
    '/docs/pics/cat.png': 'CAT',
    '/docs/R&D.png': 'RD',
    '/abs/x.png': 'X',
  };
  const fetchMock = vi.fn(async (url: string) => {
    const path = decodeURIComponent(url.replace('asset://localhost/', '')).replace('/./', '/');
    if (!(path in files)) return { ok: false, status: 404 };
    return { ok: true, blob: async () => new Blob([files[path]], { type: 'image/png' }) };
  });
  const data = (text: string) => `data:image/png;base64,${btoa(text)}`;

  beforeEach(() => {
    bridge = installFakeBridge();
    fetchMock.mockClear();
    vi.stubGlobal('fetch', fetchMock);
  });
  afterEach(() => {
    bridge.uninstall();
    vi.unstubAllGlobals();
  });

  it('embeds local images read through the asset protocol, each source once', async () => {
    const html =
      '<p><img src="pics/cat.png" alt="a"> <IMG ALT="b" SRC="./pics/cat.png"> <img src="/abs/x.png"><img src="pics/cat.png"></p>';
    expect(await embedImagesInHtml(html, '/docs/note.md')).toBe(
      `<p><img src="${data('CAT')}" alt="a"> <IMG ALT="b" SRC="${data('CAT')}"> <img src="${data('X')}"><img src="${data('CAT')}"></p>`,
    );
    expect(fetchMock.mock.calls.map(([url]) => url)).toEqual([
      'asset://localhost/%2Fdocs%2Fpics%2Fcat.png',
      'asset://localhost/%2Fdocs%2F.%2Fpics%2Fcat.png',
      'asset://localhost/%2Fabs%2Fx.png',
    ]);
  });

  it('decodes character references in a source before reading it', async () => {
    expect(await embedImagesInHtml('<img src="R&#x26;D.png">', '/docs/n.md')).toBe(
      `<img src="${data('RD')}">`,
    );
  });

  it.each([
    ['a web image', '<img src="https://h/a.png">'],
    ['a web image in capitals', '<img src="HTTP://h/a.png">'],
    ['a protocol-relative image', '<img src="//h/a.png">'],
    ['a data URL', '<img src="data:image/gif;base64,R0">'],
    ['a missing file', '<img src="pics/missing.png" alt="m">'],
    ['a single-quoted source', "<img src='pics/cat.png'>"],
    ['an image without a source', '<img alt="none">'],
  ])('leaves %s as it is', async (_, html) => {
    expect(await embedImagesInHtml(html, '/docs/note.md')).toBe(html);
    if (!html.includes('missing')) expect(fetchMock).not.toHaveBeenCalled();
  });

  it('takes pending images first and reads nothing without a document path', async () => {
    const html = '<img src=".vorlane-assets/new%20one.png"><img src="pics/cat.png">';
    const pending = { '.vorlane-assets/new one.png': 'data:image/png;base64,TkVX' };
    expect(await embedImagesInHtml(html, null, pending)).toBe(
      '<img src="data:image/png;base64,TkVX"><img src="pics/cat.png">',
    );
    expect(fetchMock).not.toHaveBeenCalled();
  });
});
