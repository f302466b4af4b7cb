// The editor's door for the rest of the page: its host (what it needs of
// the window, registered by the App), the services the App hands it (image
// sources, pasted images, the export's body renderer, stylesheet hooks),
// the pending change reports the close and save paths flush, and the
// types of the editor's handle and reports. Only what the App's first
// chunks may carry is here: the editor component (./Editor) and the
// viewer window's page (./visual/visualPreview) are reached directly, as modules
// loaded on demand.
export type { EditorHandle, EditorProps, TextChange, TextVersion } from './Editor';
export type { AiSelection, DocumentViewState } from './core';
export {
  flushPendingEditorChanges,
  forgetPendingReport,
  holdPendingReport,
  textDifference,
} from './core';
export {
  registerTablePicker,
  setConfirmHandler,
  setEditorHost,
  setEditorStylesheetHooks,
  setImageSourceServices,
  setMarkdownBodyRenderer,
  setPastedImageStore,
  type EditorHost,
  type EditorStylesheetHooks,
  type ImageChoice,
  type LinkChoice,
} from './host';
