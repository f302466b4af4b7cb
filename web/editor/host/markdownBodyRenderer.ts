// Where the live preview finds the export's Markdown-to-HTML body pipeline
// (for HTML blocks with details elements). A module of its own, holding
// nothing but the registration, so the application can register the loader
// without loading the preview's code (CodeMirror, KaTeX, highlight.js) with
// its own first chunk.

export type MarkdownBodyRenderer = (markdown: string) => Promise<string>;

let loadBodyRenderer: (() => Promise<MarkdownBodyRenderer>) | null = null;

/** Registers the loader of the export's Markdown-to-HTML body pipeline (null removes it). */
export function setMarkdownBodyRenderer(
  loader: (() => Promise<MarkdownBodyRenderer>) | null,
): void {
  loadBodyRenderer = loader;
}

/** The registered loader, or null. */
export function markdownBodyRendererLoader(): (() => Promise<MarkdownBodyRenderer>) | null {
  return loadBodyRenderer;
}
