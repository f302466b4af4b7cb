// What the application plugs into the editor: where images load from, where
// pasted images wait until saved, and the export's Markdown pipeline for
// HTML blocks with details elements.
export { setImageSourceServices, type ImageSourceServices } from './imageSources';
export { setMarkdownBodyRenderer, type MarkdownBodyRenderer } from './markdownBodyRenderer';
export { setTableWidget } from './preview';
export { setPastedImageStore, type PastedImageStore } from './pastedImageStore';
