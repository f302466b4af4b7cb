// The script of the export's diagram frame (diagramFrame.ts): it hands the
// page an import that runs in the frame's own window. Through it the page
// loads its own Mermaid chunks a second time, as the frame's instance,
// which draws and measures in the frame's small document. Built as a small
// bundle of its own that holds no library.

declare global {
  interface Window {
    /** Set by the parent before the script loads; called once the script runs. */
    vorlaneDiagramFrameReady?: (importInFrame: (url: string) => Promise<unknown>) => void;
  }
}

export {};

window.vorlaneDiagramFrameReady?.((url) => import(/* @vite-ignore */ url));
