// The application shell's page pieces: toasts and the shared dialog frame.
export { useToast, type ToastApi } from './useToast';
export { Toast, type ToastProps } from './Toast';
export {
  emitToast,
  errorMessage,
  toastEventName,
  toastDurationMs,
  type ToastKind,
  type ToastDetail,
} from './toastEvents';
export { useModalEscape } from './useModalEscape';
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
