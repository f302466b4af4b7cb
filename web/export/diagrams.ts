// Mermaid diagrams of the body HTML drawn as inline SVG, so the exported
// page shows them without a script.
import { loadMermaid, type MermaidTheme } from '../editor/mermaidLoader';
import { decodeBasicEntities } from './entities';

/**
 * A fenced "mermaid" block as the serialiser writes it: `pre` and `code`
 * next to each other, a double-quoted class holding "language-mermaid",
 * the shortest content up to `</code></pre>`.
 */
const diagramBlock = /<pre><code class="[^"]*language-mermaid[^"]*">([\s\S]*?)<\/code><\/pre>/gi;

/**
 * Numbers the diagram ids "export-mmd-N" for the page's life: raised before
 * each render attempt and never reset, so ids stay distinct across exports,
 * also when two run at once.
 */
export let exportDiagramCounter = 0;

/** Mermaid's theme for the export's colour mode. */
export function diagramTheme(colorMode: string): MermaidTheme {
  return colorMode === 'dark' ? 'dark' : 'neutral';
}

/**
 * Replaces each fenced "mermaid" block of the HTML by
 * `<div class="mermaid">` holding its SVG, drawn from the source exactly as
 * written in the Markdown. A block Mermaid refuses stays as it is. Without
 * blocks Mermaid is not loaded; a failure to load it rejects. The blocks
 * are found in one scan and spliced in by position.
 */
export async function renderMermaidBlocks(html: string, colorMode: string): Promise<string> {
  const blocks = Array.from(html.matchAll(diagramBlock));
  if (blocks.length === 0) return html;
  const mermaid = await loadMermaid(diagramTheme(colorMode));
  const parts: string[] = [];
  let last = 0;
  for (const block of blocks) {
    exportDiagramCounter += 1;
    const id = `export-mmd-${exportDiagramCounter}`;
    let replacement = block[0];
    try {
      const { svg } = await mermaid.render(id, decodeBasicEntities(block[1]));
      replacement = `<div class="mermaid">${svg}</div>`;
    } catch {
      // The diagram stays readable as its source.
    }
    parts.push(html.slice(last, block.index), replacement);
    last = block.index + block[0].length;
  }
  parts.push(html.slice(last));
  return parts.join('');
}
