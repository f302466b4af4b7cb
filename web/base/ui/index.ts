// Interface pieces every feature shares: the modal dialog frame with its
// Escape and backdrop handling, the list of open dialogs, the context
// menu with its item rules, the settings rows and controls the settings
// dialog and the AI page build from, and the registry through which a
// feature gives the settings dialog a page.
export { closeOnBackdropPress, useModalEscape, type ModalEscapeOptions } from './useModalEscape';
export {
  openDialogNames,
  registerOpenDialog,
  useFocusReturn,
  useOpenDialog,
  type DialogName,
} from './openDialogs';
export { focusKeptElsewhere, keepsFocusAttribute } from './keptFocus';
export { putTitlesAside } from './titlesAside';
export { ModalFrame, modalClassName, type ModalFrameProps } from './ModalFrame';
export {
  SettingsItem,
  SettingsToggle,
  SettingsNumber,
  SettingsSelect,
  SettingsText,
  SettingsTextButton,
  numberInRange,
  type SettingsItemProps,
  type SettingsToggleProps,
  type SettingsNumberProps,
  type SettingsSelectOption,
  type SettingsSelectProps,
  type SettingsTextProps,
  type SettingsTextButtonProps,
} from './settingsControls';
export {
  registerSettingsPage,
  registeredSettingsPage,
  type RegisteredSettingsCategory,
  type SettingsPageProps,
  type SettingsPageRegistration,
} from './settingsPages';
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
