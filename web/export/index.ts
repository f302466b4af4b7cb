// The export's commands: export the active document to an HTML file or to
// a PDF. The pipeline they run (Markdown to a standalone HTML page, to the
// HTML of a body, images embedded into HTML) is the module ./markdownToHtml,
// loaded on first use by its own import() so that the App's chunk does not
// carry it.
export { exportHtml, exportPdf } from './exportCommands';
