// The HTML element rules: raw HTML of a document reaches the page (HTML
// blocks and inline HTML of the preview, a table cell's HTML) only as
// these rules rebuild it.
export { rebuildHtml } from './htmlElementRules';
