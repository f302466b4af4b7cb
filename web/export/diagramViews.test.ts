// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeBackend } from '../platform/testing';
import { installFakeBridge, type FakeBridge } from '../platform/testing/fakeBridge';
import { openDiagramFrame } from './diagramFrame';
import { diagramViewsFrom, drawDiagramsEarly, renderMermaidBlocks } from './diagrams';
import { prepareDiagrams, writeHtmlPage } from './markdownToHtml';

// The page's frame, with a stand-in Mermaid that draws the source into an
// SVG under its id and refuses sources saying "refuse".
const frame = vi.hoisted(() => {
  const draw = (id: string, source: string) =>
    source.includes('refuse') ? null : `<svg id="${id}"><style>#${id} .a{}</style>${source}</svg>`;
  return {
    draw,
    render: vi.fn(async (id: string, source: string) => {
      const svg = draw(id, source);
      if (svg === null) throw new Error('Parse error on line 1');
      return { svg };
    }),
    close: vi.fn(),
  };
});
vi.mock('./diagramFrame', () => ({
  diagramBodyWidth: () => 640,
  openDiagramFrame: vi.fn(async () => ({ renderer: { render: frame.render }, close: frame.close })),
}));

const block = (source: string) =>
  `<pre><code class="hljs language-mermaid">${source.replace(/&/g, '&amp;').replace(/</g, '&lt;')}</code></pre>`;

/** A page of `distinct` diagrams, each twice, with a refused one among them. */
function page(distinct: number): string {
  const sources = Array.from({ length: distinct - 1 }, (_, i) => `graph TD; A${i} --> B & C`);
  sources.splice(3, 0, 'refuse <this>');
  return [...sources, ...sources].map((source) => `<p>x</p>${block(source)}`).join('\n');
}

/** The page with its diagram ids counted from 1 in order of appearance, to compare two exports. */
function numbered(html: string): string {
  const ids = new Map<string, number>();
  return html.replace(/export-mmd-\d+/g, (id) => {
    if (!ids.has(id)) ids.set(id, ids.size + 1);
    return `mmd-${ids.get(id)}`;
  });
}

interface DrawArguments {
  diagrams: { id: string; source: string }[];
  theme: string;
  width: number;
  onDrawn: { onmessage(drawn: { index: number; svg: string | null }): void };
}

/**
 * A back end whose draw_diagrams draws as the frame does, each drawing sent
 * on the channel (`order` gives the order they come in), or answers `reply`.
 */
function viewsBackend(
  reply?: (args: DrawArguments) => unknown,
  order: (count: number) => number[] = (count) => Array.from({ length: count }, (_, i) => i),
): FakeBridge {
  return installFakeBridge(async (command, args) => {
    if (command !== 'draw_diagrams') throw `Command ${command} not found`;
    const drawing = args as unknown as DrawArguments;
    if (reply) return reply(drawing);
    for (const index of order(drawing.diagrams.length)) {
      // Each drawing comes in a turn of its own, as the shell's messages do.
      await Promise.resolve();
      const { id, source } = drawing.diagrams[index];
      drawing.onDrawn.onmessage({ index, svg: frame.draw(id, source) });
    }
    return null;
  });
}

let bridge: { uninstall(): void } | undefined;
beforeEach(() => {
  frame.render.mockClear();
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});
afterEach(() => {
  bridge?.uninstall();
  bridge = undefined;
  vi.restoreAllMocks();
});

describe('diagrams drawn by the back end’s views', () => {
  it('hands over each distinct source once, under its first block’s id, and gives the frame’s page', async () => {
    const html = page(diagramViewsFrom);
    const inFrame = await renderMermaidBlocks(html, 'light');
    expect(frame.render).toHaveBeenCalledTimes(diagramViewsFrom);
    frame.render.mockClear();

    const views = viewsBackend();
    bridge = views;
    const inViews = await renderMermaidBlocks(html, 'dark');
    expect(frame.render).not.toHaveBeenCalled();
    expect(views.invoke).toHaveBeenCalledTimes(1);
    const [command, args] = views.invoke.mock.calls[0] as [string, Record<string, unknown>];
    expect(command).toBe('draw_diagrams');
    expect(args.theme).toBe('dark');
    expect(args.width).toBe(640);
    const sent = args.diagrams as { id: string; source: string }[];
    expect(sent.map((d) => d.source)).toEqual(
      Array.from(new Set(Array.from(html.matchAll(/mermaid">([^<]*)</g), (m) => m[1]))).map((s) =>
        s.replace(/&lt;/g, '<').replace(/&amp;/g, '&'),
      ),
    );
    const ids = sent.map((d) => Number(d.id.slice('export-mmd-'.length)));
    expect(ids).toEqual(ids.map((_, i) => ids[0] + i));

    // Same drawings, repeats under ids of their own, the refused one left as source.
    expect(numbered(inViews)).toBe(numbered(inFrame));
    expect(inViews.split('language-mermaid">refuse &lt;this>').length - 1).toBe(2);
    const svgIds = Array.from(inViews.matchAll(/<svg id="([^"]+)"><style>#([^ ]+) /g));
    expect(svgIds).toHaveLength(2 * (diagramViewsFrom - 1));
    for (const [, id, styled] of svgIds) expect(styled).toBe(id);
    expect(new Set(svgIds.map(([, id]) => id)).size).toBe(svgIds.length);
  });

  it('leaves a few diagrams to the frame', async () => {
    const views = viewsBackend();
    bridge = views;
    await renderMermaidBlocks(page(diagramViewsFrom - 1), 'light');
    expect(views.invoke).not.toHaveBeenCalled();
    expect(frame.render).toHaveBeenCalledTimes(diagramViewsFrom - 1);
  });

  const fallbacks: [string, () => { uninstall(): void }][] = [
    ['no bridge (a browser)', () => ({ uninstall: () => undefined })],
    ['the fake back end, which has no such command', () => installFakeBackend().bridge],
    [
      'a failing command',
      () =>
        viewsBackend(() => {
          throw 'A diagram view’s web process ended';
        }),
    ],
    [
      'drawings missing from the channel',
      () =>
        viewsBackend(({ onDrawn }) => {
          onDrawn.onmessage({ index: 0, svg: '<svg/>' });
          return null;
        }),
    ],
  ];
  it.each(fallbacks)('draws in the frame with %s', async (_, install) => {
    bridge = install();
    const html = page(diagramViewsFrom + 2);
    const drawn = await renderMermaidBlocks(html, 'light');
    expect(frame.render).toHaveBeenCalledTimes(diagramViewsFrom + 2);
    expect(drawn.match(/<div class="mermaid">/g)).toHaveLength(2 * (diagramViewsFrom + 1));
  });
});

describe('diagrams drawn while the body converts', () => {
  const sources = Array.from({ length: diagramViewsFrom + 1 }, (_, i) => `pie\n  "P${i}" : 1\n`);
  const html = [...sources, sources[0]].map(block).join('\n');

  it('draws the Markdown’s diagrams once, and the body’s blocks take them under their own ids', async () => {
    const inFrame = await renderMermaidBlocks(html, 'light');
    frame.render.mockClear();
    const views = viewsBackend();
    bridge = views;
    const markdown = [...sources, sources[0]]
      .map((source) => '```mermaid\n' + source + '```\n')
      .join('\n');
    const early = drawDiagramsEarly(markdown, 'light');
    expect(views.invoke).toHaveBeenCalledTimes(1);
    const sent = (views.invoke.mock.calls[0][1] as { diagrams: { id: string; source: string }[] })
      .diagrams;
    expect(sent.map((d) => d.source)).toEqual(sources);

    const page = await renderMermaidBlocks(html, 'light', early);
    expect(views.invoke).toHaveBeenCalledTimes(1);
    expect(frame.render).not.toHaveBeenCalled();
    expect(numbered(page)).toBe(numbered(inFrame));
    // Drawn under the ids the blocks got: nothing had to be renamed.
    expect(page).toContain(`<svg id="${sent[0].id}">`);
  });

  it('draws what the early scan missed, and renames drawings whose ids moved', async () => {
    const inFrame = await renderMermaidBlocks(html, 'light');
    frame.render.mockClear();
    bridge = viewsBackend();
    // The last diagram sits in a quote, where the scan does not look.
    const markdown = sources
      .map((source, i) =>
        i === sources.length - 1
          ? `> \`\`\`mermaid\n> ${source}`
          : '```mermaid\n' + source + '```\n',
      )
      .join('\n');
    const early = drawDiagramsEarly(markdown, 'light');
    // Another export numbers its diagrams meanwhile.
    await renderMermaidBlocks(block('graph TD; other'), 'light');
    frame.render.mockClear();
    const page = await renderMermaidBlocks(html, 'light', early);
    expect(frame.render.mock.calls.map(([, source]) => source)).toEqual([sources.at(-1)]);
    expect(numbered(page)).toBe(numbered(inFrame));
  });

  it('starts the views before the page is written, and the page takes their drawings', async () => {
    const views = viewsBackend();
    bridge = views;
    const markdown = [...sources, sources[0]]
      .map((source) => '```mermaid\n' + source + '```\n')
      .join('\n');
    const written: string[] = [];
    const calledBeforeWrite: number[] = [];
    await writeHtmlPage(
      markdown,
      'light',
      'en',
      null,
      false,
      'github',
      {},
      {
        write: async (text) => {
          calledBeforeWrite.push(views.invoke.mock.calls.length);
          written.push(text);
        },
        restart: async () => void (written.length = 0),
      },
    );
    // Asked once, before the head went out; nothing drawn after the body.
    expect(calledBeforeWrite[0]).toBe(1);
    expect(views.invoke).toHaveBeenCalledTimes(1);
    expect(frame.render).not.toHaveBeenCalled();
    expect(written.join('').match(/<div class="mermaid"><svg id=/g)).toHaveLength(
      sources.length + 1,
    );
  });

  it('leaves a few diagrams to the frame, starts nothing without diagrams, and the views nothing without the command', async () => {
    const views = viewsBackend();
    bridge = views;
    const few = sources
      .slice(2)
      .map((source) => '```mermaid\n' + source + '```\n')
      .join('\n');
    const inFrame = drawDiagramsEarly(few, 'light');
    expect(inFrame?.inViews).toBe(false);
    expect(await inFrame?.drawing(sources[2])).toMatchObject({
      svg: expect.stringContaining('<svg'),
    });
    expect((await inFrame?.settled())?.size).toBe(sources.length - 2);
    expect(views.invoke).not.toHaveBeenCalled();
    expect(drawDiagramsEarly('# No diagram\n\n```js\nlet a;\n```\n', 'light')).toBeNull();
    expect(frame.render).toHaveBeenCalledTimes(sources.length - 2);
    views.uninstall();
    bridge = installFakeBackend().bridge;
    const all = sources.map((source) => '```mermaid\n' + source + '```\n').join('\n');
    const early = drawDiagramsEarly(all, 'light');
    expect(await early?.settled()).toBeNull();
    expect(await early?.drawing(sources[0])).toBeUndefined();
  });
});

describe('the diagram frame got ready ahead of an export', () => {
  const fenced = (count: number) =>
    Array.from({ length: count }, (_, i) => '```mermaid\ngraph TD; A' + i + ' --> B\n```\n').join(
      '\n',
    );

  it.each([
    ['a few diagrams, light', fenced(2), 'light', 'github', 'neutral'],
    ['a few diagrams, dark window', fenced(1), 'dark', 'github', 'dark'],
    ['a few diagrams, night theme', fenced(23), 'light', 'night', 'dark'],
    ['no diagram', '# Title\n\n    mermaid\n', 'light', 'github', null],
    ['as many as the views draw', fenced(diagramViewsFrom), 'light', 'github', null],
  ])('%s', async (_, markdown, colorMode, markdownTheme, theme) => {
    vi.mocked(openDiagramFrame).mockClear();
    frame.close.mockClear();
    prepareDiagrams(markdown, colorMode, markdownTheme);
    await Promise.resolve();
    if (theme === null) {
      expect(openDiagramFrame).not.toHaveBeenCalled();
    } else {
      expect(vi.mocked(openDiagramFrame).mock.calls).toEqual([[theme]]);
      // Released at once: kept only for the frame's usual while.
      await vi.waitFor(() => expect(frame.close).toHaveBeenCalledTimes(1));
    }
    expect(frame.render).not.toHaveBeenCalled();
  });
});

describe('a few diagrams drawn in the frame while the body converts', () => {
  const sources = ['graph TD; A --> B', 'pie\n  "P" : 1\n', 'refuse <this>'];
  /** Sections of a diagram and a few kilobytes of text each, the first diagram again at the end. */
  const markdown = [...sources, sources[0]]
    .map((source, i) => '```mermaid\n' + source + '\n```\n\n' + `Text ${i} `.repeat(600) + '\n')
    .join('\n');

  it('starts drawing before the page is written, each distinct diagram once, a refused one kept as code', async () => {
    const renderedAtWrite: number[] = [];
    const written: string[] = [];
    await writeHtmlPage(
      markdown,
      'light',
      'en',
      null,
      false,
      'github',
      {},
      {
        write: async (text) => {
          renderedAtWrite.push(frame.render.mock.calls.length);
          written.push(text);
        },
        restart: async () => void (written.length = 0),
      },
    );
    // Begun before the head went out, not once the body is converted.
    expect(renderedAtWrite[0]).toBeGreaterThan(0);
    expect(frame.render.mock.calls.map(([, source]) => source)).toEqual(
      sources.map((source) => source + '\n'),
    );
    const page = written.join('');
    expect(page.match(/<div class="mermaid"><svg id=/g)).toHaveLength(3);
    expect(page).toContain('refuse &#x3C;this>');
  });
});

describe('the page written while its diagrams are drawn', () => {
  /** Sections of a diagram and a few kilobytes of text: several pieces of body. */
  const sources = Array.from({ length: diagramViewsFrom + 6 }, (_, i) => `pie\n  "S${i}" : 1\n`);
  const markdown = sources
    .map((source, i) => '```mermaid\n' + source + '```\n\n' + `Text ${i} `.repeat(600) + '\n')
    .join('\n');

  /** The page of `markdown` being written: what was written so far, and the end of it. */
  function startWriting(markdown: string): { written: string[]; done: Promise<void> } {
    const written: string[] = [];
    const done = writeHtmlPage(
      markdown,
      'light',
      'en',
      null,
      false,
      'github',
      {},
      {
        write: async (text) => void written.push(text),
        restart: async () => void (written.length = 0),
      },
    );
    return { written, done };
  }

  async function write(markdown: string): Promise<string> {
    const { written, done } = startWriting(markdown);
    await done;
    return written.join('');
  }

  it.each([
    ['in order', (count: number) => Array.from({ length: count }, (_, i) => i)],
    ['last first', (count: number) => Array.from({ length: count }, (_, i) => count - 1 - i)],
  ])('is the frame’s page with the drawings coming %s', async (_, order) => {
    const inFrame = await write(markdown);
    frame.render.mockClear();
    bridge = viewsBackend(undefined, order);
    expect(numbered(await write(markdown))).toBe(numbered(inFrame));
    expect(frame.render).not.toHaveBeenCalled();
  });

  it('writes the pieces whose diagrams are drawn while the last is still being drawn', async () => {
    let release = () => undefined as void;
    const released = new Promise<void>((resolve) => (release = resolve));
    bridge = viewsBackend(async ({ diagrams, onDrawn }) => {
      for (const [index, { id, source }] of diagrams.entries()) {
        if (index === diagrams.length - 1) await released;
        await Promise.resolve();
        onDrawn.onmessage({ index, svg: frame.draw(id, source) });
      }
      return null;
    });
    const { written, done: writing } = startWriting(markdown);
    const drawnSoFar = () => written.join('').match(/<div class="mermaid">/g)?.length ?? 0;
    await vi.waitFor(() => expect(drawnSoFar()).toBeGreaterThan(0));
    expect(drawnSoFar()).toBeLessThan(sources.length);
    release();
    await writing;
    expect(drawnSoFar()).toBe(sources.length);
  });
});
