// The editor's host: what the editor needs of the window around it (dialogs,
// find, opening documents and links, messages) and the services the App
// hands it at start (where images load from, where pasted images wait
// until saved, the export's body renderer, the user stylesheet's hooks).
// Each is a registration with a fallback, so the editor also works on a
// bare page; the App registers through the editor's outer door.
export {
  applyEditorStylesheet,
  customCssChangedEvent,
  removeEditorStylesheet,
  setEditorStylesheetHooks,
  type EditorStylesheetHooks,
  visualThemeChangedEvent,
} from './customCss';
export {
  confirmAction,
  followLink,
  openTablePicker,
  pickImage,
  pickLink,
  registerTablePicker,
  requestSearch,
  setConfirmHandler,
  setEditorHost,
  showError,
  showMessage,
  type EditorHost,
  type ImageChoice,
  type LinkChoice,
} from './editorHost';
export { pastedImageStore, setPastedImageStore, type PastedImageStore } from './pastedImageStore';
export {
  assetUrl,
  pendingImageSource,
  resolveImageSource,
  setImageSourceServices,
  type ImageSourceServices,
} from './imageSources';
export {
  markdownBodyRendererLoader,
  setMarkdownBodyRenderer,
  type MarkdownBodyRenderer,
} from './markdownBodyRenderer';
