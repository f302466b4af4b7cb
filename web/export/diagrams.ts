// Mermaid diagrams of the body HTML drawn as inline SVG, so the exported
// page shows them without a script.
import { loadMermaid, type MermaidRenderer, type MermaidTheme } from '../base/drawing';
import { openDiagramFrame } from './diagramFrame';
import { decodeBasicEntities } from './entities';

/**
 * A fenced "mermaid" block as the serialiser writes it: `pre` and `code`
 * next to each other, a double-quoted class holding "language-mermaid",
 * the shortest content up to `</code></pre>`.
 */
const diagramBlock = /<pre><code class="[^"]*language-mermaid[^"]*">([\s\S]*?)<\/code><\/pre>/gi;

/**
 * Numbers the diagram ids "export-mmd-N" for the page's life: raised before
 * each block is drawn (or given a drawing of the same source) and never
 * reset, so ids stay distinct across exports, also when two run at once.
 */
export let exportDiagramCounter = 0;

/** Mermaid's theme for the export's colour mode. */
export function diagramTheme(colorMode: string): MermaidTheme {
  return colorMode === 'dark' ? 'dark' : 'neutral';
}

/** A drawn diagram's SVG with its id (in the element, its style rules and its markers) changed to `id`. */
function withId(svg: string, drawnId: string, id: string): string {
  return svg.replace(new RegExp(`${drawnId}(?![0-9])`, 'g'), id);
}

/**
 * Replaces each fenced "mermaid" block of the HTML by
 * `<div class="mermaid">` holding its SVG, drawn from the source exactly as
 * written in the Markdown. A block Mermaid refuses stays as it is. Each
 * distinct source is drawn once; a repeat gets the same drawing under an id
 * of its own. Without blocks Mermaid is not loaded; a failure to load it
 * rejects. The blocks are found in one scan and spliced in by position.
 * Drawn in a frame of their own (diagramFrame.ts) where one can be opened,
 * else on the page.
 */
export async function renderMermaidBlocks(html: string, colorMode: string): Promise<string> {
  const blocks = Array.from(html.matchAll(diagramBlock));
  if (blocks.length === 0) return html;
  const theme = diagramTheme(colorMode);
  const frame = await openDiagramFrame(theme);
  try {
    return await drawBlocks(html, blocks, frame?.renderer ?? (await loadMermaid(theme)));
  } finally {
    frame?.close();
  }
}

/** The HTML with `blocks` (found in it) drawn by `mermaid`, each distinct source once. */
async function drawBlocks(
  html: string,
  blocks: readonly RegExpExecArray[],
  mermaid: MermaidRenderer,
): Promise<string> {
  /** Each source drawn so far: its SVG and the id it was drawn under, or null when refused. */
  const drawn = new Map<string, { svg: string; id: string } | null>();
  const parts: string[] = [];
  let last = 0;
  for (const block of blocks) {
    exportDiagramCounter += 1;
    const id = `export-mmd-${exportDiagramCounter}`;
    const source = decodeBasicEntities(block[1]);
    let drawing = drawn.get(source);
    if (drawing === undefined) {
      try {
        drawing = { svg: (await mermaid.render(id, source)).svg, id };
      } catch {
        // The diagram stays readable as its source.
        drawing = null;
      }
      drawn.set(source, drawing);
    }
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
