// Mermaid diagrams of the body HTML drawn as inline SVG, so the exported
// page shows them without a script.
import { loadMermaid, type MermaidRenderer, type MermaidTheme } from '../base/drawing';
import { drawDiagrams, type DiagramSource } from '../platform';
import { diagramBodyWidth, openDiagramFrame } from './diagramFrame';
import { decodeBasicEntities } from './entities';

/**
 * A fenced "mermaid" block as the serialiser writes it: `pre` and `code`
 * next to each other, a double-quoted class holding "language-mermaid",
 * the shortest content up to `</code></pre>`.
 */
const diagramBlock = /<pre><code class="[^"]*language-mermaid[^"]*">([\s\S]*?)<\/code><\/pre>/gi;

/**
 * Numbers the diagram ids "export-mmd-N" for the page's life: raised once
 * for each block, in the order of the blocks, and never reset, so ids stay
 * distinct across exports, also when two run at once.
 */
export let exportDiagramCounter = 0;

/**
 * From this many distinct diagrams on, the back end draws them in hidden
 * views on other cores (`draw_diagrams`). Fewer are drawn in the page's
 * frame: a view's start (a web process, its page, Mermaid compiled afresh)
 * costs about what a dozen drawings in the warm frame do.
 */
export const diagramViewsFrom = 24;

/** Mermaid's theme for the export's colour mode. */
export function diagramTheme(colorMode: string): MermaidTheme {
  return colorMode === 'dark' ? 'dark' : 'neutral';
}

/** A drawn diagram's SVG with its id (in the element, its style rules and its markers) changed to `id`. */
function withId(svg: string, drawnId: string, id: string): string {
  return svg.replace(new RegExp(`${drawnId}(?![0-9])`, 'g'), id);
}

/** Each distinct source: its SVG and the id it was drawn under, or null when refused. */
export type Drawings = Map<string, { svg: string; id: string } | null>;

/**
 * A fenced "mermaid" block at the start of a line, as most documents write
 * them: its fence, then its content up to the closing fence.
 */
const markdownDiagram = /^(`{3,}|~{3,})[ \t]*mermaid[^\n]*\n([^]*?)^\1[ \t]*$/gm;

/**
 * Starts drawing the diagrams of a Markdown text in the back end's views
 * while its body is still being converted (`renderMermaidBlocks` then takes
 * them): the sources of its fenced blocks at the start of a line, found by
 * a plain scan, from `diagramViewsFrom` distinct ones on. Each is drawn
 * under the id its block will most likely get (the counter is not raised
 * here). What this scan misses (a block in a list or a quote), the body's
 * own blocks give later; what it finds in excess is drawn for nothing.
 * Resolves to null where nothing was drawn; never rejects.
 */
export function drawDiagramsEarly(markdown: string, colorMode: string): Promise<Drawings | null> {
  const firsts = new Map<string, string>();
  let next = exportDiagramCounter;
  for (const [, , source] of markdown.matchAll(markdownDiagram)) {
    next += 1;
    if (!firsts.has(source)) firsts.set(source, `export-mmd-${next}`);
  }
  if (firsts.size < diagramViewsFrom) return Promise.resolve(null);
  const distinct = Array.from(firsts, ([source, id]) => ({ id, source }));
  return drawInViews(distinct, diagramTheme(colorMode));
}

/**
 * Replaces each fenced "mermaid" block of the HTML by
 * `<div class="mermaid">` holding its SVG, drawn from the source exactly as
 * written in the Markdown. A block Mermaid refuses stays as it is. Each
 * distinct source is drawn once, under the id of its first block; a repeat
 * gets the same drawing under an id of its own. Without blocks Mermaid is
 * not loaded; a failure to load it rejects. The blocks are found in one
 * scan and spliced in by position.
 * Many distinct diagrams are drawn by the back end in views on other cores
 * (`diagramViewsFrom`); where that fails or the back end has no such
 * command (a browser, the tests' fake), and for a few, in a frame of their
 * own (diagramFrame.ts) where one can be opened, else on the page. `early`
 * gives drawings begun before the body was converted (`drawDiagramsEarly`);
 * a source it lacks is drawn here, and a drawing under another id than its
 * block's gets that id as a repeat does.
 */
export async function renderMermaidBlocks(
  html: string,
  colorMode: string,
  early: Promise<Drawings | null> = Promise.resolve(null),
): Promise<string> {
  const blocks = Array.from(html.matchAll(diagramBlock));
  if (blocks.length === 0) return html;
  const theme = diagramTheme(colorMode);
  const placed = blocks.map((block) => {
    exportDiagramCounter += 1;
    return {
      block,
      id: `export-mmd-${exportDiagramCounter}`,
      source: decodeBasicEntities(block[1]),
    };
  });
  const firsts = new Map<string, string>();
  for (const { id, source } of placed) if (!firsts.has(source)) firsts.set(source, id);
  const distinct = Array.from(firsts, ([source, id]) => ({ id, source }));

  const drawings: Drawings = new Map(await early);
  const missing = distinct.filter(({ source }) => !drawings.has(source));
  if (missing.length > 0) {
    const drawn =
      (missing.length >= diagramViewsFrom ? await drawInViews(missing, theme) : null) ??
      (await drawInFrame(missing, theme));
    for (const [source, drawing] of drawn) drawings.set(source, drawing);
  }

  const parts: string[] = [];
  let last = 0;
  for (const { block, id, source } of placed) {
    const drawing = drawings.get(source) ?? null;
    const replacement =
      drawing === null
        ? block[0]
        : `<div class="mermaid">${drawing.id === id ? drawing.svg : withId(drawing.svg, drawing.id, id)}</div>`;
    parts.push(html.slice(last, block.index), replacement);
    last = block.index + block[0].length;
  }
  parts.push(html.slice(last));
  return parts.join('');
}

/** The diagrams drawn by the back end's views; null when it cannot draw them. */
async function drawInViews(
  diagrams: readonly DiagramSource[],
  theme: MermaidTheme,
): Promise<Drawings | null> {
  let svgs: (string | null)[];
  try {
    svgs = await drawDiagrams(diagrams, theme, diagramBodyWidth());
  } catch (error) {
    console.warn(`Diagrams are drawn in the page's frame (${String(error)})`);
    return null;
  }
  if (svgs.length !== diagrams.length) return null;
  const drawings: Drawings = new Map();
  diagrams.forEach(({ id, source }, at) => {
    const svg = svgs[at];
    drawings.set(source, typeof svg === 'string' ? { svg, id } : null);
  });
  return drawings;
}

/** The diagrams drawn one after another in the frame (else on the page). */
async function drawInFrame(
  diagrams: readonly DiagramSource[],
  theme: MermaidTheme,
): Promise<Drawings> {
  const frame = await openDiagramFrame(theme);
  try {
    const mermaid: MermaidRenderer = frame?.renderer ?? (await loadMermaid(theme));
    const drawings: Drawings = new Map();
    for (const { id, source } of diagrams) {
      try {
        drawings.set(source, { svg: (await mermaid.render(id, source)).svg, id });
      } catch {
        // The diagram stays readable as its source.
        drawings.set(source, null);
      }
    }
    return drawings;
  } finally {
    frame?.close();
  }
}
