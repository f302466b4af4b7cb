// Plugs the workspace's image services (images shown, images pasted) and the
// export's Markdown pipeline into the editor (the editor imports neither).
// Imported once with the application: from the registrations only, not the
// preview's index, whose import would load the whole preview (CodeMirror,
// KaTeX, highlight.js) with the application's first chunk.
import { setImageSourceServices, setMarkdownBodyRenderer, setPastedImageStore } from '../editor';
import {
  addPendingImage,
  assetsDirName,
  pendingImageUrl,
  resolveImageSrc,
} from '../workspace/assets';

setImageSourceServices({ resolveImageSrc, pendingImageUrl });
setPastedImageStore({ assetsDirName, addPendingImage });
setMarkdownBodyRenderer(() =>
  import('../export/markdownToHtml').then(
    (module) => (markdown: string) => module.markdownToBodyHtml(markdown),
  ),
);
