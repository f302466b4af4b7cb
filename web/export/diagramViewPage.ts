// The page of the hidden web views that draw an export's diagrams on other
// cores (the back end's draw_diagrams opens several, each in a web process
// of its own). It holds only Mermaid, loaded from the page's own chunks
// through the program's one loader, and draws into this small document, as
// the diagram frame does. The shell calls `vorlaneDrawDiagram` with one
// diagram at a time and takes its answer as the call's result: the view has
// no bridge and no other way to reach the program.
import { loadMermaid, type MermaidTheme } from '../base/drawing';

declare global {
  interface Window {
    vorlaneDrawDiagram?: (
      theme: MermaidTheme,
      width: number,
      id: string,
      source: string,
    ) => Promise<string | null>;
  }
}

/**
 * The SVG of `source` drawn under the element id `id` in `theme`, or null
 * when Mermaid refuses it. The body takes `width` (the program page's body
 * width), so a diagram sized by its container gets the width it gets there.
 * Rejects only when Mermaid itself cannot be loaded.
 */
window.vorlaneDrawDiagram = async (theme, width, id, source) => {
  document.body.style.width = `${width}px`;
  const mermaid = await loadMermaid(theme);
  try {
    return (await mermaid.render(id, source)).svg;
  } catch {
    return null;
  }
};
