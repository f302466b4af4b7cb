// The one loader of the Mermaid library for the editor's diagrams, the
// viewer window and the export. Mermaid is one global object per window: its
// theme is whatever the last `initialize` set. So every render here runs as
// one queued step together with the initialisation for its theme, and a
// render for another caller in between cannot leave the rest of an export
// drawn in the editor's theme. The export's diagram frame has a Mermaid of
// its own (another window's instance of the same chunks) and a loader of its
// own made by `createMermaidLoader`, with the same queue and settings.
import type { Mermaid, MermaidConfig } from 'mermaid';
import type * as Library from './mermaidLibrary';

/** The library's module (./mermaidLibrary), as the diagram frame imports it by URL. */
export type MermaidLibrary = typeof Library;

/** The themes the program draws diagrams in. */
export type MermaidTheme = 'default' | 'dark' | 'neutral';

/** Mermaid bound to one theme; each render is drawn in that theme. */
export interface MermaidRenderer {
  /** The SVG text of a diagram, drawn under the element id `id`; rejects when Mermaid refuses it. */
  render(id: string, source: string): Promise<{ svg: string }>;
}

/**
 * Keys a `%%{init}%%` line in a diagram may not change. Mermaid's own list,
 * repeated here so that the security level stays locked whatever a later
 * version's default says.
 */
export const mermaidSecureKeys: readonly string[] = [
  'secure',
  'securityLevel',
  'startOnLoad',
  'maxTextSize',
  'suppressErrorRendering',
  'maxEdges',
];

/** Marked on the page's performance timeline once the library has loaded. */
export const mermaidLoadedMark = 'vorlane:mermaid-loaded';

/** Steps run one after another: the last one queued. */
interface StepQueue {
  tail: Promise<unknown>;
}

/** Runs `step` after every step queued on `queue` before it, whether those failed or not. */
function enqueue<T>(queue: StepQueue, step: () => Promise<T> | T): Promise<T> {
  const result = queue.tail.then(step, step);
  queue.tail = result.catch(() => undefined);
  return result;
}

/** The settings every drawing is made with, for `theme`. */
function settingsFor(theme: MermaidTheme): MermaidConfig {
  return {
    startOnLoad: false,
    theme,
    // "strict": labels are plain text, click handlers are not bound, and
    // Mermaid purifies the SVG it returns.
    securityLevel: 'strict',
    secure: [...mermaidSecureKeys],
  };
}

/** Gives Mermaid bound to a theme; see `createMermaidLoader`. */
export type MermaidLoader = (theme: MermaidTheme) => Promise<MermaidRenderer>;

/**
 * A loader of the Mermaid that `importLibrary` gives (one instance: the
 * page's, or the diagram frame's). The library is imported on the first
 * call and kept for the loader's life (a failed import fails every call);
 * it is initialised again only when the theme differs from the last one
 * this loader set. Each render of the answer re-checks the theme inside
 * the loader's queue before drawing, so renders for two themes may
 * interleave.
 */
export function createMermaidLoader(importLibrary: () => Promise<Mermaid>): MermaidLoader {
  let library: Promise<Mermaid> | null = null;
  let initialisedTheme: MermaidTheme | null = null;
  const queue: StepQueue = { tail: Promise.resolve() };

  /** Initialises Mermaid for `theme` unless the last initialisation was for it. */
  function initialiseFor(mermaid: Mermaid, theme: MermaidTheme): void {
    if (initialisedTheme === theme) return;
    mermaid.initialize(settingsFor(theme));
    initialisedTheme = theme;
  }

  return async (theme) => {
    library ??= importLibrary();
    const mermaid = await library;
    await enqueue(queue, () => initialiseFor(mermaid, theme));
    return {
      render: (id, source) =>
        enqueue(queue, async () => {
          initialiseFor(mermaid, theme);
          const { svg } = await mermaid.render(id, source);
          return { svg };
        }),
    };
  };
}

/** The built URL of the library's module, which the diagram frame imports; loads no Mermaid. */
export async function mermaidLibraryUrl(): Promise<string> {
  return (await import('./mermaidLibrary')).mermaidLibraryUrl;
}

/**
 * Mermaid of the page itself, initialised for `theme` (see
 * `createMermaidLoader`): loaded on the first call and kept for the page's
 * life.
 */
export const loadMermaid: MermaidLoader = createMermaidLoader(async () => {
  const mermaid = await (await import('./mermaidLibrary')).importMermaid();
  // Read by the benchmarks and tests: whether the page loaded the library at all.
  performance.mark?.(mermaidLoadedMark);
  return mermaid;
});
