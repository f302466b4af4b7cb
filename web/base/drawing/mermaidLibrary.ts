// The Mermaid library's one door, for the page and for the export's diagram
// frame alike. The page imports this small module; the frame imports the
// same built file by its URL, in its own window. Both then load Mermaid's
// one set of built chunks, and each window gets a Mermaid of its own (a
// module is instantiated once per window), drawing into its own document.
// This module imports Mermaid only when asked, so that the page can learn
// the URL without loading the library.
import type { Mermaid } from 'mermaid';

/** This module's URL as built (its chunk's): what the diagram frame imports. */
export const mermaidLibraryUrl: string = import.meta.url;

/** Mermaid, loaded into the window whose instance of this module is called. */
export async function importMermaid(): Promise<Mermaid> {
  return (await import('mermaid')).default;
}
