// The one loader of the Mermaid library for the editor's diagrams, the
// viewer window and the export. Mermaid is one global object: its theme is
// whatever the last `initialize` set. So every render here runs as one
// queued step together with the initialisation for its theme, and a render
// for another caller in between cannot leave the rest of an export drawn in
// the editor's theme.
import type { Mermaid } from 'mermaid';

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

let library: Promise<Mermaid> | null = null;
let initialisedTheme: MermaidTheme | null = null;
let queue: Promise<unknown> = Promise.resolve();

/** Runs `step` after every step queued before it, whether those failed or not. */
function enqueue<T>(step: () => Promise<T> | T): Promise<T> {
  const result = queue.then(step, step);
  queue = result.catch(() => undefined);
  return result;
}

/** Initialises Mermaid for `theme` unless the last initialisation was for it. */
function initialiseFor(mermaid: Mermaid, theme: MermaidTheme): void {
  if (initialisedTheme === theme) return;
  mermaid.initialize({
    startOnLoad: false,
    theme,
    // "strict": labels are plain text, click handlers are not bound, and
    // Mermaid purifies the SVG it returns.
    securityLevel: 'strict',
    secure: [...mermaidSecureKeys],
  });
  initialisedTheme = theme;
}

/**
 * Mermaid initialised for `theme`: the library is loaded on the first call
 * and kept for the page's life (a failed load fails every call); it is
 * initialised again only when the theme differs from the last one. Each
 * render of the answer re-checks the theme inside the queue before drawing.
 */
export async function loadMermaid(theme: MermaidTheme): Promise<MermaidRenderer> {
  library ??= import('mermaid').then((module) => {
    // Read by the benchmarks: which pages loaded the library at all.
    performance.mark?.(mermaidLoadedMark);
    return module.default;
  });
  const mermaid = await library;
  await enqueue(() => initialiseFor(mermaid, theme));
  return {
    render: (id, source) =>
      enqueue(async () => {
        initialiseFor(mermaid, theme);
        const { svg } = await mermaid.render(id, source);
        return { svg };
      }),
  };
}
