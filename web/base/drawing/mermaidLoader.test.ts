import { beforeEach, describe, expect, it, vi } from 'vitest';

// Mermaid cannot draw in jsdom; this stand-in records the theme each render
// was drawn in, which is what the loader must get right.
const mermaid = vi.hoisted(() => {
  const state = { theme: '' };
  return {
    state,
    initialize: vi.fn((config: { theme: string }) => {
      state.theme = config.theme;
    }),
    render: vi.fn(async (id: string) => {
      const theme = state.theme;
      await new Promise((resolve) => setTimeout(resolve, 1));
      return { svg: `<svg id="${id}" data-theme="${theme}"></svg>` };
    }),
  };
});
vi.mock('mermaid', () => ({ default: mermaid }));

const { createMermaidLoader, loadMermaid } = await import('./mermaidLoader');

beforeEach(() => {
  mermaid.initialize.mockClear();
  mermaid.render.mockClear();
});

describe('loadMermaid', () => {
  it('initialises only when the theme changes, strict and with the level locked', async () => {
    await loadMermaid('default');
    await loadMermaid('dark');
    await loadMermaid('dark');
    expect(mermaid.initialize).toHaveBeenCalledTimes(2);
    const config = mermaid.initialize.mock.calls[1][0] as Record<string, unknown>;
    expect(config).toMatchObject({ startOnLoad: false, theme: 'dark', securityLevel: 'strict' });
    expect(config.secure).toContain('securityLevel');
  });

  it('draws each render in its own theme when renders for two themes interleave', async () => {
    const exporting = await loadMermaid('neutral');
    const editing = await loadMermaid('default');
    const drawn = await Promise.all([
      exporting.render('a', 'graph TD; A-->B'),
      editing.render('b', 'graph TD; A-->B'),
      exporting.render('c', 'graph TD; A-->B'),
    ]);
    expect(drawn.map(({ svg }) => /data-theme="(\w+)"/.exec(svg)?.[1])).toEqual([
      'neutral',
      'default',
      'neutral',
    ]);
  });

  it('goes on after a refused diagram', async () => {
    const renderer = await loadMermaid('dark');
    mermaid.render.mockRejectedValueOnce(new Error('Parse error'));
    await expect(renderer.render('x', 'nonsense')).rejects.toThrow('Parse error');
    await expect(renderer.render('y', 'graph TD; A-->B')).resolves.toMatchObject({
      svg: expect.stringContaining('id="y"'),
    });
  });

  it('keeps each instance initialised for its own theme (the page’s and the frame’s)', async () => {
    // A second Mermaid, as the diagram frame's window has: the page having
    // initialised its own for a theme says nothing about this one.
    const other = {
      theme: '',
      initialize: vi.fn((config: { theme: string }) => {
        other.theme = config.theme;
      }),
      render: vi.fn(async (id: string) => ({
        svg: `<svg id="${id}" data-theme="${other.theme}"></svg>`,
      })),
    };
    const loadOther = createMermaidLoader(async () => other as never);
    await (await loadMermaid('neutral')).render('p', 'graph TD; A-->B');
    const inFrame = await loadOther('neutral');
    await expect(inFrame.render('f', 'graph TD; A-->B')).resolves.toEqual({
      svg: '<svg id="f" data-theme="neutral"></svg>',
    });
    expect(other.initialize).toHaveBeenCalledWith(
      expect.objectContaining({ theme: 'neutral', securityLevel: 'strict' }),
    );
    expect(mermaid.render).toHaveBeenCalledTimes(1);
  });

  it('loads the library once per loader, and a failed load fails every call', async () => {
    const importLibrary = vi.fn(async () => {
      throw new Error('no library');
    });
    const load = createMermaidLoader(importLibrary);
    await expect(load('dark')).rejects.toThrow('no library');
    await expect(load('neutral')).rejects.toThrow('no library');
    expect(importLibrary).toHaveBeenCalledTimes(1);
  });
});
