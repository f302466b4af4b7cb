// Interface pieces every feature shares: the modal dialog frame with its
// Escape and backdrop handling, the list of open dialogs, and the context
// menu with its item rules.
export { closeOnBackdropPress, useModalEscape, type ModalEscapeOptions } from './useModalEscape';
export {
  openDialogNames,
  registerOpenDialog,
  useFocusReturn,
  useOpenDialog,
  type DialogName,
} from './openDialogs';
export { focusKeptElsewhere, keepsFocusAttribute } from './keptFocus';
export { ModalFrame, modalClassName, type ModalFrameProps } from './ModalFrame';
export { ContextMenu, type ContextMenuProps } from './ContextMenu';
export {
  matchMenuAccelerator,
  clampMenuPosition,
  enabledItemIndexes,
  findAcceleratedItem,
  isEnabledItem,
  menuSeparator,
  menuViewportMargin,
  type ContextMenuItem,
  type MenuKeyEvent,
} from './contextMenuItems';
