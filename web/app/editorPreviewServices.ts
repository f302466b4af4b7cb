// Plugs the workspace's image services and the export's Markdown pipeline
// into the editor's live preview (the editor imports neither). Imported once
// with the application.
import { setImageSourceServices, setMarkdownBodyRenderer } from '../editor/previewServices';
import { pendingImageUrl, resolveImageSrc } from '../workspace';

setImageSourceServices({ resolveImageSrc, pendingImageUrl });
setMarkdownBodyRenderer(() =>
  import('../export').then((module) => (markdown: string) => module.markdownToBodyHtml(markdown)),
);
