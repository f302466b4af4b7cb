// Plugs the workspace's image services (images shown, images pasted) and the
// export's Markdown pipeline into the editor (the editor imports neither).
// Imported once with the application.
import {
  setImageSourceServices,
  setMarkdownBodyRenderer,
  setPastedImageStore,
} from '../editor/previewServices';
import { addPendingImage, assetsDirName, pendingImageUrl, resolveImageSrc } from '../workspace';

setImageSourceServices({ resolveImageSrc, pendingImageUrl });
setPastedImageStore({ assetsDirName, addPendingImage });
setMarkdownBodyRenderer(() =>
  import('../export').then((module) => (markdown: string) => module.markdownToBodyHtml(markdown)),
);
