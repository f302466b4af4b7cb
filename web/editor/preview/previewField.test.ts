// @vitest-environment jsdom
import { ensureSyntaxTree } from '@codemirror/language';
import { EditorState, type StateEffect } from '@codemirror/state';
import { EditorView } from '@codemirror/view';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { editorMarkdown } from '../core';
import { stubLayoutForEditorTests } from '../testSupport';
import {
  previewDecorationsExtension,
  previewMargin,
  previewStateOf,
  setPreviewWindow,
} from './previewField';

const previewWindowOf = (view: EditorView) => previewStateOf(view.state)!.window;
const covers = (window: { from: number; to: number }, range: { from: number; to: number }) =>
  window.from <= range.from && window.to >= range.to;

stubLayoutForEditorTests();

/** The length of the window of each pass made, in order. */
const passes = vi.hoisted(() => ({ spans: [] as number[] }));
vi.mock('./previewPass', async (importOriginal) => {
  const original = await importOriginal<typeof import('./previewPass')>();
  return {
    ...original,
    buildPreviewDecorations: (...args: Parameters<typeof original.buildPreviewDecorations>) => {
      passes.spans.push(args[1].to - args[1].from);
      return original.buildPreviewDecorations(...args);
    },
  };
});

/**
 * Release notes as a project's changelog writes them: versions of forty
 * entries, each a line with a commit link around inline code and a pull
 * request link. Hiding the addresses makes each line much shorter than its
 * text, so the heights the view estimates depend on what is decorated.
 */
function changelog(entries: number): string {
  const lines = ['# Changelog', ''];
  for (let n = 0; n < entries; n++) {
    if (n % 40 === 0) lines.push('', `## Version 17.${n / 40}.0`, '', '### Commits', '');
    const hash = (0x1a2b3c4d5e + n * 7919).toString(16).slice(0, 10);
    const pull = 42000 + n;
    lines.push(
      `* \\[[\`${hash}\`](https://github.com/nodejs/node/commit/${hash})] - **test**: ` +
        `fix a typo in common code ${n} (Some Author) [#${pull}](https://github.com/nodejs/node/pull/${pull})`,
    );
  }
  return lines.join('\n') + '\n';
}

/**
 * View internals standing in for layout, which jsdom lacks: the pixel range
 * in view (what scrolling changes) and the geometry reading, which would
 * find nothing here and is left out, so the view's heights stay estimates.
 */
interface ViewGeometry {
  pixelViewport: { left: number; right: number; top: number; bottom: number };
  inView: boolean;
  measure(): number;
  heightMap: { height: number };
}

describe('preview window while scrolling', { timeout: 60_000 }, () => {
  let view: EditorView | null = null;
  afterEach(() => {
    view?.destroy();
    view = null;
    vi.unstubAllGlobals();
  });

  /**
   * A preview-mode view of a long changelog whose frames run when the test
   * says so (each runs the view's measuring), with its window moves counted;
   * a runaway is cut off (the throw ends the chase) so a test fails instead
   * of hanging.
   */
  function scrollingView() {
    let queued: FrameRequestCallback[] = [];
    vi.stubGlobal('requestAnimationFrame', (callback: FrameRequestCallback) =>
      queued.push(callback),
    );
    vi.stubGlobal('cancelAnimationFrame', () => {});
    const frame = () => {
      const callbacks = queued;
      queued = [];
      for (const callback of callbacks) callback(performance.now());
    };
    const state = EditorState.create({
      doc: changelog(800),
      extensions: [
        editorMarkdown(),
        EditorView.lineWrapping,
        previewDecorationsExtension({ filePath: null, readOnly: false }),
      ],
    });
    ensureSyntaxTree(state, state.doc.length, 5000);
    const host = document.createElement('div');
    document.body.appendChild(host);
    const shown = new EditorView({ state, parent: host });
    view = shown;
    const geometry = (shown as unknown as { viewState: ViewGeometry }).viewState;
    geometry.measure = () => 0;
    const counted = { moves: 0, firstWindow: null as { from: number; to: number } | null };
    const dispatch = shown.dispatch.bind(shown);
    shown.dispatch = ((...args: Parameters<EditorView['dispatch']>) => {
      const transaction = args[0] as { effects?: unknown };
      for (const effect of [transaction?.effects ?? []].flat() as StateEffect<unknown>[]) {
        if (!effect.is(setPreviewWindow)) continue;
        counted.firstWindow ??= effect.value as { from: number; to: number };
        if (++counted.moves > 50) throw new Error('the preview window keeps moving');
      }
      (dispatch as (...rest: unknown[]) => void)(...args);
    }) as EditorView['dispatch'];
    let scrollTop = 0;
    Object.defineProperty(shown.scrollDOM, 'scrollTop', {
      configurable: true,
      get: () => scrollTop,
      set: (top: number) => (scrollTop = top),
    });
    /**
     * Shows the pixels from `top` (800 of them) and lets the view update;
     * with `measured`, the scroll position stays where it was, as when the
     * view's measuring finds the lines above it shorter than estimated.
     */
    const scrollTo = (top: number, { measured = false } = {}) => {
      if (!measured) scrollTop = top;
      geometry.pixelViewport = { left: 0, right: 800, top, bottom: top + 800 };
      geometry.inView = true;
      dispatch({});
    };
    return { shown, geometry, frame, counted, scrollTo, dispatch };
  }
  const nextTask = () => new Promise((resolve) => setTimeout(resolve, 0));

  it('moves the window once per scroll and once per frame, never chasing its own effect', async () => {
    const { shown, geometry, frame, counted, scrollTo } = scrollingView();
    const height = geometry.heightMap.height;
    for (let step = 1; step <= 10; step++) {
      counted.moves = 0;
      counted.firstWindow = null;
      scrollTo((height * step) / 10 - 800);
      const scrolledTo = shown.viewport;
      await nextTask();
      expect(counted.moves, `moves after scroll ${step}`).toBeLessThanOrEqual(1);
      // No frame moves the window more than once. (Without layout the view
      // keeps no line in place when heights change, so here the viewport
      // goes on shifting with each move, one move per frame.)
      for (let count = 0; count < 3; count++) {
        counted.moves = 0;
        frame();
        await nextTask();
        expect(counted.moves, `moves in frame ${count} after scroll ${step}`).toBeLessThanOrEqual(
          1,
        );
      }
      // What the scroll brought into view was decorated by the first move,
      // or by the window already there when none was needed.
      const decorated = counted.firstWindow ?? previewWindowOf(shown);
      expect(decorated.from, `window start after scroll ${step}`).toBeLessThanOrEqual(
        scrolledTo.from,
      );
      expect(decorated.to, `window end after scroll ${step}`).toBeGreaterThanOrEqual(scrolledTo.to);
    }
  });

  it('decorates the viewport in the frame of a jump and its margins after that frame', async () => {
    // Three viewports' worth of text decorated inside the scroll's own frame
    // made that frame the longest of a scroll through a large document.
    const { shown, geometry, frame, counted, scrollTo } = scrollingView();
    const height = geometry.heightMap.height;
    for (const fraction of [0.5, 0.9, 0.2]) {
      counted.firstWindow = null;
      scrollTo(height * fraction);
      const { from, to } = shown.viewport;
      await nextTask();
      const first = counted.firstWindow!;
      expect(covers(first, { from, to }), `first window at ${fraction}`).toBe(true);
      for (let count = 0; count < 3; count++) {
        frame();
        await nextTask();
      }
      const widened = previewWindowOf(shown);
      const viewport = shown.viewport;
      expect(first.to - first.from, `first window at ${fraction}`).toBeLessThan(
        (widened.to - widened.from) * 0.75,
      );
      expect(widened.from, `window start at ${fraction}`).toBeLessThanOrEqual(
        Math.max(0, viewport.from - previewMargin),
      );
      expect(widened.to, `window end at ${fraction}`).toBeGreaterThanOrEqual(
        Math.min(shown.state.doc.length, viewport.to + previewMargin),
      );
    }
  });

  it('decorates a jump with one pass in its frame', async () => {
    // The stand-in decorates the jumped-to viewport before its first
    // drawing; the window's move decorating the same text again right after
    // doubled the passes in the scroll's frame. And the view measuring a
    // jump draws the next viewport a little further down (lines drawn
    // shorter than estimated): a pass for each made three in one frame.
    const { shown, geometry, scrollTo } = scrollingView();
    const height = geometry.heightMap.height;
    scrollTo(0);
    await nextTask();
    for (const fraction of [0.5, 0.8, 0.2]) {
      passes.spans = [];
      scrollTo(height * fraction);
      const drawnFirst = shown.viewport;
      scrollTo(height * fraction + 700);
      const { from, to } = shown.viewport;
      expect(from, `viewport drawn next at ${fraction}`).toBeGreaterThan(drawnFirst.from);
      await nextTask();
      expect(passes.spans, `passes at ${fraction}`).toHaveLength(1);
      expect(covers(previewWindowOf(shown), { from, to }), `window at ${fraction}`).toBe(true);
    }
  });

  it('makes no pass for a viewport the measuring reaches while the scroll position stays', async () => {
    // Lines drawn far shorter than estimated put the text at the scroll
    // position a screen further down, which the view draws next; then it
    // scrolls the jumped-to line back into place. That viewport in between
    // is never painted: a pass and a decorated layout of it took a third
    // of the jump's frame.
    const { shown, geometry, scrollTo } = scrollingView();
    const height = geometry.heightMap.height;
    scrollTo(0);
    await nextTask();
    for (const fraction of [0.5, 0.8, 0.2]) {
      passes.spans = [];
      const top = height * fraction;
      scrollTo(top);
      const first = shown.viewport;
      scrollTo(top + 4000, { measured: true });
      expect(shown.viewport.from, `viewport in between at ${fraction}`).toBeGreaterThan(first.to);
      scrollTo(top + 20);
      await nextTask();
      expect(passes.spans, `passes at ${fraction}`).toHaveLength(1);
      expect(covers(previewWindowOf(shown), shown.viewport), `window at ${fraction}`).toBe(true);
    }
  });

  it('decorates a viewport the measuring reached and stayed at before the frame is drawn', async () => {
    const { shown, geometry, scrollTo } = scrollingView();
    const height = geometry.heightMap.height;
    scrollTo(0);
    await nextTask();
    scrollTo(height / 2);
    scrollTo(height / 2 + 4000, { measured: true });
    await nextTask();
    expect(covers(previewWindowOf(shown), shown.viewport)).toBe(true);
    const drawn = Array.from(shown.contentDOM.querySelectorAll('.cm-line')).map(
      (line) => line.textContent ?? '',
    );
    expect(drawn.filter((text) => text.includes('](https://'))).toEqual([]);
  });

  it('keeps the estimated heights of undrawn lines wherever the window is', () => {
    // Each move of the window decorates other lines; were their hidden link
    // addresses counted, the text above the scroll position would shrink
    // or grow with each move and the same position would show other lines.
    const { shown, geometry, dispatch } = scrollingView();
    const length = shown.state.doc.length;
    const probes = [0.3, 0.5, 0.7, 0.95].map(
      (at) => shown.state.doc.lineAt(Math.round(length * at)).from,
    );
    const tops = () => probes.map((pos) => shown.lineBlockAt(pos).top);
    const before = { height: geometry.heightMap.height, tops: tops() };
    for (const at of [0.45, 0.6, 0.8]) {
      const from = Math.round(length * at);
      dispatch({ effects: setPreviewWindow.of({ from, to: from + 20_000 }) });
      expect({ height: geometry.heightMap.height, tops: tops() }, `window at ${at}`).toEqual(
        before,
      );
    }
  });

  it('draws a viewport that jumped past the window decorated at its first drawing', async () => {
    // Drawn plain first, the lines would be laid out twice in the frame of
    // the jump: as Markdown, then again once the window had moved there.
    const { shown, geometry, scrollTo } = scrollingView();
    const height = geometry.heightMap.height;
    for (const fraction of [0.5, 0.9, 0.2]) {
      scrollTo(height * fraction);
      const { from, to } = shown.viewport;
      expect(covers(previewWindowOf(shown), { from, to }), `window at ${fraction}`).toBe(false);
      const drawn = Array.from(shown.contentDOM.querySelectorAll('.cm-line'))
        .filter((line) => {
          const at = shown.posAtDOM(line);
          return at >= from && at <= to;
        })
        .map((line) => line.textContent ?? '');
      expect(drawn.length, `lines drawn at ${fraction}`).toBeGreaterThan(10);
      expect(
        drawn.filter((text) => text.includes('](https://')),
        `at ${fraction}`,
      ).toEqual([]);
      await nextTask();
    }
  });

  it('leaves the window alone when the viewport that asked for a move is back inside it', async () => {
    // The window's own change shifts the estimated heights, so the viewport
    // swings away and the move waits for the view's measuring; when that
    // measuring keeps the scrolled-to line in place, the viewport is back
    // inside the window and a rebuild would decorate the same text again
    // (and shift the heights once more).
    const { shown, geometry, frame, counted, scrollTo, dispatch } = scrollingView();
    const height = geometry.heightMap.height;
    const top = height / 2;
    scrollTo(top);
    await nextTask();
    for (let count = 0; count < 3; count++) {
      frame();
      await nextTask();
    }
    const settled = previewWindowOf(shown);
    expect(settled.from).toBeLessThanOrEqual(shown.viewport.from);
    // The swing: the window's own effect lands while the view shows far below.
    geometry.pixelViewport = { left: 0, right: 800, top: top + 6000, bottom: top + 6800 };
    dispatch({ effects: setPreviewWindow.of(settled) });
    // The measuring brings the viewport back, a line away from where it was.
    counted.moves = 0;
    scrollTo(top + 20);
    frame();
    await nextTask();
    expect(counted.moves).toBe(0);
    expect(previewWindowOf(shown)).toEqual(settled);
  });
});
