// Plugs the workspace's image services and the export's Markdown pipeline
// into the editor's live preview (the editor imports neither). Imported once
// with the application: from the two registrations only, not the preview's
// index, whose import would load the whole preview (CodeMirror, KaTeX,
// highlight.js) with the application's first chunk.
import { setImageSourceServices } from '../editor/imageSources';
import { setMarkdownBodyRenderer } from '../editor/markdownBodyRenderer';
import { pendingImageUrl, resolveImageSrc } from '../workspace';

setImageSourceServices({ resolveImageSrc, pendingImageUrl });
setMarkdownBodyRenderer(() =>
  import('../export').then((module) => (markdown: string) => module.markdownToBodyHtml(markdown)),
);
