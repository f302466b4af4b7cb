// The script of the export's diagram frame (diagramFrame.ts): the program's
// Mermaid loader in the frame's own window, so that Mermaid draws and
// measures in the frame's small document. Built as a bundle of its own
// (Mermaid and its loader included), loaded only into that frame.
import { loadMermaid } from '../base/drawing';

declare global {
  interface Window {
    /** Set by the parent before the script loads; called once the loader is in place. */
    vorlaneDiagramFrameReady?: (load: typeof loadMermaid) => void;
  }
}

window.vorlaneDiagramFrameReady?.(loadMermaid);
