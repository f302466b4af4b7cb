// The export module, loaded on first use: Markdown to a standalone HTML page
// (the HTML export and the page printed to PDF), to the HTML of a body (copy
// as HTML, HTML blocks in the editor), and images embedded into HTML.
export { markdownToHtml, markdownToBodyHtml, embedImagesInHtml } from './markdownToHtml';
