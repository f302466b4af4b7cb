// The live preview: its decorations over a window of the document, the
// pending fences, the keys and content events of preview mode, typing at a
// block's end, and the slot the tables feature fills with its widget.
import './previewStyles';

export {
  previewDecorationsExtension,
  previewStateOf,
  redrawWaitingEffect,
  refreshPreviewEffect,
  setPreviewWindow,
  type PreviewState,
} from './previewField';
export { pendingFenceExtensions } from './pendingFences';
export { previewKeys, textDeletionKeys } from './previewKeys';
export { blockEntryKeys } from './blockEntryKeys';
export { previewContentEvents } from './contentEvents';
export { blockEndTyping } from './blockEndTyping';
export { setTableWidget, type TableWidgetMaker } from './widgets';
export { diagramsDrawn, loadDrawingModulesAtIdle, onDrawingModuleArrived } from './widgets';
