// What the application plugs into the live preview: where images load from
// and the export's Markdown pipeline for HTML blocks with details elements.
export { setImageSourceServices, type ImageSourceServices } from './imageSources';
export { setMarkdownBodyRenderer, type MarkdownBodyRenderer } from './markdownBodyRenderer';
export { setVisualActionsAttacher, type VisualActionsAttacher } from './visualActions';
export { setTableWidget } from './features';
