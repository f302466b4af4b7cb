// The drawing engines the editor's live preview, the viewer window and the
// export share: Mermaid's loader (Mermaid itself loads on first use). The
// highlight registry (./highlightRegistry, with highlight.js's grammars)
// and KaTeX's stylesheet (./katexStylesheet) are large and loaded on
// demand, so they are imported directly by the chunks that draw with them
// and not through this door.
export {
  createMermaidLoader,
  loadMermaid,
  mermaidLibraryUrl,
  type MermaidLibrary,
  type MermaidLoader,
  type MermaidRenderer,
  type MermaidTheme,
} from './mermaidLoader';
