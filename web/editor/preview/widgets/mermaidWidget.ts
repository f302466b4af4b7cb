// Diagrams of the live preview. Drawings are queued and started one per
// animation frame (a document of many diagrams never draws them all inside
// one keystroke), re-drawn 400 ms after the last keystroke in their source,
// and cached by source and theme, so a diagram scrolled back into view or
// redrawn after an edit elsewhere costs nothing. Mermaid runs at its
// "strict" level through the one shared loader.
import { currentDrawGeneration } from './drawGeneration';
import { WidgetType, type EditorView } from '@codemirror/view';
import { getLocale, translate } from '../../../base/messages';
import { loadMermaid } from '../../../base/drawing';
import { attachVisualActions, translateVisualActions } from '../../visual';
import { bindMarginClicks, bindSourceEditing, makeSourceArea } from '../../blocks';
import { setBlockRange } from '../../core';
import { isWidgetRoot } from './codeBlockWidget';
import { pressOnDrawing } from './widgetFocus';

let renderCounter = 0;
let drawnCount = 0;
const svgCache = new Map<string, string>();
const svgCacheSize = 200;
/** Drawings waiting for their turn; each answers when its drawing has ended. */
const queue: (() => Promise<void> | void)[] = [];
let queueRunning = false;

function nextFrame(): Promise<void> {
  return new Promise((resolve) => requestAnimationFrame(() => resolve()));
}

/**
 * Draws the queued diagrams one at a time, each in a frame of its own and
 * only after the one before has ended, so a document of many diagrams never
 * takes more than one drawing's time from a frame. Frames stop in a hidden
 * window, and so does the queue.
 */
async function runQueue(): Promise<void> {
  if (queueRunning) return;
  queueRunning = true;
  try {
    while (queue.length > 0) {
      await nextFrame();
      const step = queue.shift();
      try {
        await step?.();
      } catch {
        // A failed drawing shows its own message; the queue goes on.
      }
    }
  } finally {
    queueRunning = false;
  }
}

function enqueue(step: () => Promise<void> | void): void {
  queue.push(step);
  void runQueue();
}

/** Whether the element is on screen (or about to be). */
function nearScreen(element: HTMLElement): boolean {
  const box = element.getBoundingClientRect();
  const margin = 200;
  return box.bottom >= -margin && box.top <= window.innerHeight + margin;
}

/** How long the page must not have scrolled before a diagram is drawn. */
const scrollRestMs = 150;
let lastScrollTime = -Infinity;
if (typeof document !== 'undefined') {
  document.addEventListener(
    'scroll',
    () => {
      lastScrollTime = performance.now();
    },
    { capture: true, passive: true },
  );
}

let watcher: IntersectionObserver | null = null;
const waiting = new WeakMap<Element, () => void>();

/**
 * Runs `draw` when the element comes on screen. A diagram scrolled past
 * before its turn is not drawn at all until it is shown again.
 */
function drawWhenShown(element: HTMLElement, draw: () => void): void {
  if (typeof IntersectionObserver === 'undefined') {
    draw();
    return;
  }
  watcher ??= new IntersectionObserver(
    (entries) => {
      for (const entry of entries) {
        if (!entry.isIntersecting) continue;
        watcher?.unobserve(entry.target);
        const pending = waiting.get(entry.target);
        waiting.delete(entry.target);
        pending?.();
      }
    },
    { rootMargin: '200px' },
  );
  waiting.set(element, draw);
  watcher.observe(element);
}

/** Diagrams drawn so far by this page (for the benchmarks). */
export function diagramsDrawn(): number {
  return drawnCount;
}

function pageTheme(): 'dark' | 'default' {
  return document.documentElement.dataset.theme === 'dark' ? 'dark' : 'default';
}

function showError(inner: HTMLElement, message: string): void {
  inner.textContent = message;
  inner.classList.add('md-mermaid-error');
}

/** Draws a diagram into `inner` (the drawing element); stale drawings are discarded. */
export function renderMermaid(view: EditorView, inner: HTMLElement, code: string): void {
  const token = String(++renderCounter);
  inner.dataset.renderToken = token;
  inner.dataset.visualReady = 'false';
  const theme = pageTheme();
  const current = () => inner.dataset.renderToken === token && inner.isConnected;
  if (code.trim() === '') {
    showError(inner, translate(getLocale(), 'editor.mermaid.empty'));
    return;
  }
  const key = `${theme}\u0000${code}`;
  const cached = svgCache.get(key);
  if (cached !== undefined) {
    inner.innerHTML = cached;
    inner.dataset.visualReady = 'true';
    inner.classList.remove('md-mermaid-error');
    return;
  }
  const draw = (): Promise<void> | void => {
    if (!current()) return;
    if (!nearScreen(inner)) {
      drawWhenShown(inner, () => enqueue(draw));
      return;
    }
    // While the page scrolls, a drawing would hold up every frame it passes:
    // wait until the scroll rests (the diagram is drawn then, if still shown).
    const sinceScroll = performance.now() - lastScrollTime;
    if (sinceScroll < scrollRestMs) {
      setTimeout(() => enqueue(draw), scrollRestMs - sinceScroll);
      return;
    }
    return loadMermaid(theme)
      .then((mermaid) => {
        if (!current()) return undefined;
        return mermaid.render(`mmd-${token}`, code);
      })
      .then(
        (result) => {
          if (!result || !current()) return;
          drawnCount += 1;
          if (svgCache.size >= svgCacheSize)
            svgCache.delete(svgCache.keys().next().value as string);
          svgCache.set(key, result.svg);
          inner.innerHTML = result.svg;
          inner.dataset.visualReady = 'true';
          inner.classList.remove('md-mermaid-error');
          view.requestMeasure();
        },
        (error: unknown) => {
          if (!current()) return;
          const message = error instanceof Error ? error.message : String(error);
          showError(inner, translate(getLocale(), 'editor.mermaid.error', { message }));
          view.requestMeasure();
        },
      );
  };
  enqueue(draw);
}

export function mermaidMarkdown(text: string): string {
  return `\`\`\`mermaid\n${text.replace(/\n+$/, '')}\n\`\`\``;
}

/**
 * The redraw a typed change to a widget's source waits for, by widget root:
 * a widget taken out of the document (or its editor closed) drops its own,
 * so no drawing lands in a detached element after the editor is gone.
 */
const pendingRedraws = new WeakMap<HTMLElement, ReturnType<typeof setTimeout>>();

export class MermaidWidget extends WidgetType {
  /** Drawn again after a refresh (language or theme changed). */
  readonly generation = currentDrawGeneration();

  constructor(
    readonly from: number,
    readonly to: number,
    readonly code: string,
  ) {
    super();
  }
  eq(other: MermaidWidget): boolean {
    return (
      other.generation === this.generation &&
      other.to - other.from === this.to - this.from &&
      other.code === this.code
    );
  }
  toDOM(view: EditorView): HTMLElement {
    const root = document.createElement('div');
    root.className = 'md-mermaid-widget';
    const box = document.createElement('div');
    box.className = 'md-mermaid-box';
    const source = document.createElement('div');
    source.className = 'md-block-source';
    makeSourceArea(source, this.code);
    const inner = document.createElement('div');
    inner.className = 'md-mermaid-inner';
    box.append(source, inner);
    root.appendChild(box);
    setBlockRange(root, this.from, this.to);
    root.dataset.theme = pageTheme();
    attachVisualActions(box, inner, () => source.textContent ?? '', 'mermaid');
    bindMarginClicks(view, root, box);
    bindSourceEditing(view, {
      root,
      source,
      toMarkdown: mermaidMarkdown,
      onInput: (text) => {
        clearTimeout(pendingRedraws.get(root));
        pendingRedraws.set(
          root,
          setTimeout(() => {
            pendingRedraws.delete(root);
            renderMermaid(view, inner, text);
          }, 400),
        );
      },
      indentOnTab: true,
    });
    box.addEventListener('mousedown', (event) => {
      if (event.button !== 0 || source.contains(event.target as Node)) return;
      pressOnDrawing(view, event, root, source, 'end');
    });
    renderMermaid(view, inner, this.code);
    return root;
  }
  updateDOM(dom: HTMLElement, view: EditorView): boolean {
    const source = dom.querySelector<HTMLElement>('[data-block-source]');
    const inner = dom.querySelector<HTMLElement>('.md-mermaid-inner');
    const box = dom.querySelector<HTMLElement>('.md-mermaid-box');
    if (!source || !inner) return false;
    setBlockRange(dom, this.from, this.to);
    if (box) translateVisualActions(box);
    if (document.activeElement !== source) {
      const changed = source.textContent !== this.code;
      if (changed) source.textContent = this.code;
      if (changed || dom.dataset.theme !== pageTheme() || inner.dataset.visualReady !== 'true') {
        dom.dataset.theme = pageTheme();
        renderMermaid(view, inner, this.code);
      }
    }
    return true;
  }
  ignoreEvent(event: Event): boolean {
    return !(event.type === 'mousedown' && isWidgetRoot(event.target, 'md-mermaid-widget'));
  }
  destroy(dom: HTMLElement): void {
    clearTimeout(pendingRedraws.get(dom));
    pendingRedraws.delete(dom);
  }
}
